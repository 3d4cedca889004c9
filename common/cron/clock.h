// The scheduler's time source, replaceable in tests.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace lr::cron {

class Clock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  virtual ~Clock() = default;

  virtual TimePoint Now() const = 0;
  // Blocks on `cv` (with `lock` held) until about `until` or a notification; may return early,
  // the caller checks again.
  virtual void WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                         TimePoint until) const = 0;
};

// The wall clock.
class SystemClock final : public Clock {
 public:
  TimePoint Now() const override { return std::chrono::system_clock::now(); }
  void WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                 TimePoint until) const override {
    cv.wait_until(lock, until);
  }
};

}  // namespace lr::cron
