// The process's short-lived shared state as the use cases see it: entries with a lifetime each,
// in separate key spaces, so that equal key texts of different kinds never meet. Held in memory,
// or in a Redis server that several processes share; the latter can fail, so every operation
// answers a failure as a value. Implementations are safe for concurrent use.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "common/base/error.h"
#include "common/base/result.h"

namespace lr::repo {

enum class KeySpace {
  kCaptcha,          // captcha codes, upper case
  kLoginFailure,     // wrong-password counters per user name
  kAccessToken,      // access tokens of the platform link
  kLinkStatus,       // the platform's last status reply, left by the process that reports
  kHarvestProgress,  // how far a collection source's running harvest has got, by source id
};

class Cache {
 public:
  using Clock = std::chrono::steady_clock;
  using Duration = Clock::duration;
  using Value = std::variant<int64_t, std::string>;

  virtual ~Cache() = default;

  // Runs work that calls this cache where its waits hold up nothing else: a cache whose calls
  // may wait on another server runs it on a thread of its own, one in memory here and now. A
  // request's serving thread thus never waits on the cache (see repo::CacheCall).
  virtual void Post(std::function<void()> work) { work(); }

  // lifetime: the entry's own; absent means the cache's default.
  virtual Error Set(KeySpace space, std::string_view key, Value value,
                    std::optional<Duration> lifetime = std::nullopt) = 0;
  // Like Set, but refused (false) while a live entry holds the key.
  virtual Result<bool> Add(KeySpace space, std::string_view key, Value value,
                           std::optional<Duration> lifetime = std::nullopt) = 0;
  // Absent when there is no live entry.
  virtual Result<std::optional<Value>> Get(KeySpace space, std::string_view key) const = 0;
  // The entry's integer; absent when there is no live entry or it holds text.
  virtual Result<std::optional<int64_t>> GetInt(KeySpace space, std::string_view key) const = 0;
  virtual Result<std::optional<std::string>> GetText(KeySpace space,
                                                     std::string_view key) const = 0;
  virtual Error Delete(KeySpace space, std::string_view key) = 0;
  // Adds delta to the entry's integer in one step (a missing, expired or text entry counts as
  // 0) and starts its lifetime again. Returns the new value.
  virtual Result<int64_t> Increment(KeySpace space, std::string_view key, int64_t delta,
                                    std::optional<Duration> lifetime = std::nullopt) = 0;
  // Raises the entry's integer by one and starts its lifetime again, in one step, unless it
  // already holds limit or more (then nothing changes). Returns the value it found (a missing,
  // expired or text entry: 0), so of racing callers at most limit see less than limit.
  virtual Result<int64_t> IncrementBelow(KeySpace space, std::string_view key, int64_t limit,
                                         std::optional<Duration> lifetime = std::nullopt) = 0;
  // Lowers the live entry's integer by one when it is above zero, its lifetime left running;
  // one that reaches zero goes. Anything else is left as it is (a missing entry is not made).
  virtual Error DecrementPositive(KeySpace space, std::string_view key) = 0;
  // Removes the live entry in one step: of callers racing for one entry, one alone gets it.
  // Returns the lifetime it had left; absent when there was no live entry.
  virtual Result<std::optional<Duration>> Take(KeySpace space, std::string_view key) = 0;
};

}  // namespace lr::repo
