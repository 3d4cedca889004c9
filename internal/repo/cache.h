// The process's in-memory cache as the use cases see it: entries with a lifetime each, in
// separate key spaces, so that equal key texts of different kinds never meet. Implementations
// are safe for concurrent use.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace lr::repo {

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

  virtual ~Cache() = default;

  // lifetime: the entry's own; absent means the cache's default.
  virtual void Set(KeySpace space, std::string_view key, Value value,
                   std::optional<Duration> lifetime = std::nullopt) = 0;
  // Like Set, but refused (false) while a live entry holds the key.
  virtual bool Add(KeySpace space, std::string_view key, Value value,
                   std::optional<Duration> lifetime = std::nullopt) = 0;
  virtual std::optional<Value> Get(KeySpace space, std::string_view key) const = 0;
  // The entry's integer; absent when there is no live entry or it holds text.
  virtual std::optional<int64_t> GetInt(KeySpace space, std::string_view key) const = 0;
  virtual std::optional<std::string> GetText(KeySpace space, std::string_view key) const = 0;
  virtual void Delete(KeySpace space, std::string_view key) = 0;
  // Adds delta to the entry's integer in one step (a missing, expired or text entry counts as
  // 0) and starts its lifetime again. Returns the new value.
  virtual int64_t Increment(KeySpace space, std::string_view key, int64_t delta,
                            std::optional<Duration> lifetime = std::nullopt) = 0;
};

}  // namespace lr::repo
