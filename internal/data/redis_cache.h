// The cache behind repo::Cache in a Redis server, for several processes that must see one
// another's captcha codes, sign-in failure counters and access tokens. Lifetimes are the
// server's own (PX), so every process sees an entry expire at the same moment; an increment
// reads, adds and restarts the lifetime in one script, so parallel ones from any process are
// each counted. Failures of the server come back as values, each within the pool's time-out.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "common/redis/pool.h"
#include "internal/data/cache_threads.h"
#include "internal/repo/cache.h"

namespace lr::data {

using repo::KeySpace;

class RedisCache final : public repo::Cache {
 public:
  struct Options {
    redis::PoolOptions pool;
    // Before every key, so that other users of the same database are not met.
    std::string key_prefix = "lumenreel:";
    Duration default_lifetime = std::chrono::hours(24);
    // The threads of Post. Twice the connections: while the server does not answer, the calls
    // beyond them give up waiting for a connection, so twice as many answer in each time-out.
    size_t threads = 8;
  };

  explicit RedisCache(Options options);
  // The work still queued runs first, on a whole cache.
  ~RedisCache() override;

  // Whether the server answers, for the check at start (waiting up to patience for one that
  // does not answer yet; see redis::Pool::Ping).
  Error Ping(Duration patience = Duration::zero()) const { return pool_.Ping(patience); }
  std::string Address() const { return pool_.Address(); }

  void Post(std::function<void()> work) override { threads_.Post(std::move(work)); }

  Error Set(KeySpace space, std::string_view key, Value value,
            std::optional<Duration> lifetime = std::nullopt) override;
  Result<bool> Add(KeySpace space, std::string_view key, Value value,
                   std::optional<Duration> lifetime = std::nullopt) override;
  Result<std::optional<Value>> Get(KeySpace space, std::string_view key) const override;
  Result<std::optional<int64_t>> GetInt(KeySpace space, std::string_view key) const override;
  Result<std::optional<std::string>> GetText(KeySpace space, std::string_view key) const override;
  Error Delete(KeySpace space, std::string_view key) override;
  Result<int64_t> Increment(KeySpace space, std::string_view key, int64_t delta,
                            std::optional<Duration> lifetime = std::nullopt) override;
  Result<int64_t> IncrementBelow(KeySpace space, std::string_view key, int64_t limit,
                                 std::optional<Duration> lifetime = std::nullopt) override;
  Error DecrementPositive(KeySpace space, std::string_view key) override;
  Result<std::optional<Duration>> Take(KeySpace space, std::string_view key) override;

  // The server's key for an entry (tests read the server directly).
  std::string StoredKey(KeySpace space, std::string_view key) const;

 private:
  // Milliseconds of the lifetime; 0 or less: the entry is dead as soon as it is made.
  int64_t LifetimeMs(std::optional<Duration> lifetime) const;

  const Options options_;
  redis::Pool pool_;
  CacheThreads threads_;
};

}  // namespace lr::data
