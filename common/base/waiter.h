// How code below the server waits for work that another thread finishes (a count's commit). The
// HTTP server gives each request a waiter (Transport::waiter) that hands the serving thread back
// to its other connections for the wait; everywhere else the waiting thread blocks.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "common/base/ctx.h"

namespace lr {

class Waiter {
 public:
  using Wake = std::function<void()>;
  using Start = std::function<void(Wake wake)>;

  virtual ~Waiter() = default;
  // Calls start with a wake and returns once wake has been called: once, from any thread,
  // perhaps from inside start. No lock may be held across the wait that another request of the
  // same serving thread could take.
  virtual void Wait(const Start& start) = 0;
};

// The wait of a thread that has nothing else to do meanwhile.
inline void BlockingWait(const Waiter::Start& start) {
  struct Flag {
    std::mutex mu;
    std::condition_variable cv;
    bool woken = false;
  };
  auto flag = std::make_shared<Flag>();
  start([flag] {
    std::lock_guard<std::mutex> lock(flag->mu);
    flag->woken = true;
    flag->cv.notify_one();
  });
  std::unique_lock<std::mutex> lock(flag->mu);
  flag->cv.wait(lock, [&] { return flag->woken; });
}

// Waits through the request's waiter, or blocking outside a request.
inline void WaitFor(const Ctx& ctx, const Waiter::Start& start) {
  const Transport* t = ctx.transport();
  if (t != nullptr && t->waiter) return t->waiter->Wait(start);
  BlockingWait(start);
}

}  // namespace lr
