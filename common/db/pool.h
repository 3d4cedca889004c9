// A thread-safe pool of connections to one database. Acquire hands out a Lease; the connection
// comes back when the Lease goes away and is kept idle, or closed, by the pool's limits.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "common/db/driver.h"

namespace lr::db {

class Pool : public std::enable_shared_from_this<Pool> {
 public:
  using Clock = std::chrono::steady_clock;
  using Factory = std::function<Result<std::unique_ptr<Conn>>()>;

  struct Limits {
    int max_idle_conns = 2;                     // 0: a connection closes after each use
    int max_open_conns = 0;                     // 0: no limit; otherwise Acquire waits
    std::chrono::seconds conn_max_lifetime{0};  // 0: no limit
  };

  struct Stats {
    int open = 0;  // idle and in use
    int idle = 0;
    int waiting = 0;
    int64_t opened_total = 0;
    int64_t closed_total = 0;
  };

  // now: the clock that ages connections (tests); empty means the steady clock.
  static std::shared_ptr<Pool> Create(Factory factory, Limits limits,
                                      std::function<Clock::time_point()> now = {});
  ~Pool();

  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // An idle connection, or a new one while the open count allows it; otherwise waits for one
  // to come back, until the context's deadline (no deadline: as long as it takes).
  Result<Lease> Acquire(const Ctx& ctx);

  Stats stats() const;

 private:
  friend class Lease;
  struct Idle {
    std::unique_ptr<Conn> conn;
    Clock::time_point born;
  };

  Pool(Factory factory, Limits limits, std::function<Clock::time_point()> now);
  Clock::time_point Now() const { return now_ ? now_() : Clock::now(); }
  bool Expired(Clock::time_point born) const;
  void Release(std::unique_ptr<Conn> conn, Clock::time_point born);

  const Factory factory_;
  const Limits limits_;
  const std::function<Clock::time_point()> now_;

  mutable std::mutex mu_;
  std::condition_variable freed_;
  std::deque<Idle> idle_;  // guarded by mu_; most recently returned at the back
  int open_ = 0;           // guarded by mu_
  int waiting_ = 0;        // guarded by mu_
  int64_t opened_total_ = 0, closed_total_ = 0;  // guarded by mu_
};

}  // namespace lr::db
