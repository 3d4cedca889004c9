// A thread-safe pool of connections to one database. Acquire hands out a Lease; the connection
// comes back when the Lease goes away and is kept idle, or closed, by the pool's limits.
//
// Connections stay open while they are in demand: a connection handed back while a request
// waits goes straight to that request, and one handed back with room under the idle limit waits
// for the next request of the same thread in a slot of that thread's own. A thread that works
// with the database one statement at a time thus keeps using one connection (and its prepared
// statements) without taking the pool's lock; the lock is taken only to open, close, share an
// idle connection with another thread or wait.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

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
    int64_t opened_total = 0;  // connections opened since the pool was made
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
  using Item = Lease::Item;

  // One request waiting for a connection; signalled under mu_.
  struct Waiter {
    std::condition_variable cv;
    Item* item = nullptr;  // handed over by a release
    bool retry = false;    // a connection closed: there may be room to open one
  };
  // Idle connections waiting for their thread's next request, one per cache line.
  struct alignas(64) Slot {
    std::atomic<Item*> item{nullptr};
  };
  static constexpr size_t kSlots = 64;

  Pool(Factory factory, Limits limits, std::function<Clock::time_point()> now);
  Clock::time_point Now() const { return now_ ? now_() : Clock::now(); }
  bool Usable(const Item& item) const;
  Slot& MySlot();
  // Takes an idle connection out of a slot or the shared list; closes the unusable ones met on
  // the way. Requires mu_ when shared is true.
  Item* TakeIdle(bool shared, std::vector<Item*>& dropped);
  // Hands the connection to the first waiter; false when nobody waits. Requires mu_.
  bool HandOver(Item* item);
  // Wakes the first waiter to look again (a connection closed or failed to open). Requires mu_.
  void WakeToRetry();
  // Counts a connection that will not be used again; the caller deletes it outside the lock.
  // Requires mu_.
  void Forget();
  void Release(Item* item);
  static void DeleteAll(std::vector<Item*>& items);

  const Factory factory_;
  const Limits limits_;
  const std::function<Clock::time_point()> now_;

  Slot slots_[kSlots];
  std::atomic<int> idle_count_{0};  // in slots and in idle_
  std::atomic<int> waiting_{0};     // written under mu_, read without it by releases

  mutable std::mutex mu_;
  std::vector<Item*> idle_;                      // guarded by mu_; most recently returned last
  std::vector<Waiter*> waiters_;                 // guarded by mu_; first come, first served
  int open_ = 0;                                 // guarded by mu_
  int64_t opened_total_ = 0, closed_total_ = 0;  // guarded by mu_
};

}  // namespace lr::db
