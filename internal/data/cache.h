// The process's in-memory cache: entries with a lifetime each, in separate key spaces, so that
// equal key texts of different kinds never meet. Safe for concurrent use.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <variant>

namespace lr::data {

enum class KeySpace {
  kCaptcha,       // captcha codes, upper case
  kLoginFailure,  // wrong-password counters per user name
  kAccessToken,   // access tokens of the platform link
};

class Cache {
 public:
  using Clock = std::chrono::steady_clock;
  using Duration = Clock::duration;
  using Value = std::variant<int64_t, std::string>;

  struct Options {
    Duration default_lifetime = std::chrono::hours(24);
    // How often a background thread drops expired entries; zero: no thread (call Sweep).
    Duration sweep_interval = std::chrono::hours(24);
    std::function<Clock::time_point()> now;  // empty: the steady clock
  };

  explicit Cache(Options options);
  Cache() : Cache(Options{}) {}
  ~Cache();

  Cache(const Cache&) = delete;
  Cache& operator=(const Cache&) = delete;

  // lifetime: the entry's own; absent means the default.
  void Set(KeySpace space, std::string_view key, Value value,
           std::optional<Duration> lifetime = std::nullopt);
  // Like Set, but refused (false) while a live entry holds the key.
  bool Add(KeySpace space, std::string_view key, Value value,
           std::optional<Duration> lifetime = std::nullopt);
  std::optional<Value> Get(KeySpace space, std::string_view key) const;
  // The entry's integer; absent when there is no live entry or it holds text.
  std::optional<int64_t> GetInt(KeySpace space, std::string_view key) const;
  std::optional<std::string> GetText(KeySpace space, std::string_view key) const;
  void Delete(KeySpace space, std::string_view key);

  // Adds delta to the entry's integer under one lock (a missing, expired or text entry counts
  // as 0) and starts its lifetime again. Returns the new value.
  int64_t Increment(KeySpace space, std::string_view key, int64_t delta,
                    std::optional<Duration> lifetime = std::nullopt);

  // Drops expired entries; returns how many.
  size_t Sweep();
  // Entries held, expired ones not yet swept included.
  size_t Size() const;

 private:
  struct Entry {
    Value value;
    Clock::time_point expires;
  };
  using Key = std::pair<KeySpace, std::string>;
  struct Less {
    using is_transparent = void;
    bool operator()(const Key& a, const Key& b) const { return a < b; }
    bool operator()(const Key& a, const std::pair<KeySpace, std::string_view>& b) const {
      return a.first != b.first ? a.first < b.first : std::string_view(a.second) < b.second;
    }
    bool operator()(const std::pair<KeySpace, std::string_view>& a, const Key& b) const {
      return a.first != b.first ? a.first < b.first : a.second < std::string_view(b.second);
    }
  };

  Clock::time_point Now() const { return options_.now ? options_.now() : Clock::now(); }
  const Entry* Live(KeySpace space, std::string_view key, Clock::time_point now) const;
  void SweepLoop();

  const Options options_;
  mutable std::mutex mu_;
  std::map<Key, Entry, Less> entries_;  // guarded by mu_
  bool stopping_ = false;               // guarded by mu_
  std::condition_variable wake_;
  std::thread sweeper_;
};

}  // namespace lr::data
