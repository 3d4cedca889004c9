// The process's in-memory cache behind repo::Cache: one map under one lock, with an optional
// background sweep of expired entries.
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

#include "internal/repo/cache.h"

namespace lr::data {

using repo::KeySpace;

class MemoryCache final : public repo::Cache {
 public:
  struct Options {
    Duration default_lifetime = std::chrono::hours(24);
    // How often a background thread drops expired entries; zero: no thread (call Sweep).
    Duration sweep_interval = std::chrono::hours(24);
    std::function<Clock::time_point()> now;  // empty: the steady clock
  };

  explicit MemoryCache(Options options);
  MemoryCache() : MemoryCache(Options{}) {}
  ~MemoryCache() override;

  MemoryCache(const MemoryCache&) = delete;
  MemoryCache& operator=(const MemoryCache&) = delete;

  // Never fails: every answer is a value.
  Error Set(KeySpace space, std::string_view key, Value value,
            std::optional<Duration> lifetime = std::nullopt) override;
  Result<bool> Add(KeySpace space, std::string_view key, Value value,
                   std::optional<Duration> lifetime = std::nullopt) override;
  Result<std::optional<Value>> Get(KeySpace space, std::string_view key) const override;
  Result<std::optional<int64_t>> GetInt(KeySpace space, std::string_view key) const override;
  Result<std::optional<std::string>> GetText(KeySpace space, std::string_view key) const override;
  Error Delete(KeySpace space, std::string_view key) override;
  // Under the one lock, so parallel increments are each counted.
  Result<int64_t> Increment(KeySpace space, std::string_view key, int64_t delta,
                            std::optional<Duration> lifetime = std::nullopt) override;
  Result<int64_t> IncrementBelow(KeySpace space, std::string_view key, int64_t limit,
                                 std::optional<Duration> lifetime = std::nullopt) override;
  Error DecrementPositive(KeySpace space, std::string_view key) override;
  Result<std::optional<Duration>> Take(KeySpace space, std::string_view key) override;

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
  // The live entry's count; 0 when there is none or it holds no number. Requires mu_.
  int64_t LiveCount(KeySpace space, std::string_view key, Clock::time_point now) const;
  void SweepLoop();

  const Options options_;
  mutable std::mutex mu_;
  std::map<Key, Entry, Less> entries_;  // guarded by mu_
  bool stopping_ = false;               // guarded by mu_
  std::condition_variable wake_;
  std::thread sweeper_;
};

}  // namespace lr::data
