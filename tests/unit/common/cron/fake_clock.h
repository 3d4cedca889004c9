// A scheduler clock that moves only when the test says so; the timer thread looks again after a
// short real pause.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "common/cron/clock.h"

namespace lr::testing {

class FakeClock final : public cron::Clock {
 public:
  explicit FakeClock(TimePoint t) : now_(t.time_since_epoch().count()) {}
  TimePoint Now() const override { return TimePoint(TimePoint::duration(now_.load())); }
  void WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                 TimePoint) const override {
    cv.wait_for(lock, std::chrono::milliseconds(1));
  }
  void Set(TimePoint t) { now_.store(t.time_since_epoch().count()); }

 private:
  std::atomic<TimePoint::rep> now_;
};

}  // namespace lr::testing
