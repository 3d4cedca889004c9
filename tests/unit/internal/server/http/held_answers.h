// Answers a test's fake operations hold back until the test wakes them.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "tests/unit/support/wait.h"

namespace lr::httptest {

class HeldAnswers {
 public:
  // Whether n answers are held within the wait limit.
  bool WaitHolders(size_t n) {
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_for(lock, lr::testing::kWaitLimit, [&] { return wakes_.size() >= n; });
  }
  // Gives every held answer, outside the lock.
  void WakeHolders() {
    std::vector<std::function<void()>> wakes;
    {
      std::lock_guard<std::mutex> lock(mu_);
      wakes.swap(wakes_);
    }
    for (auto& wake : wakes) wake();
  }

 protected:
  // Holds one answer; mu_ is held by the caller.
  void HoldLocked(std::function<void()> wake) {
    wakes_.push_back(std::move(wake));
    cv_.notify_all();
  }

  std::mutex mu_;  // also guards what the fixture records of its requests
  std::condition_variable cv_;
  std::vector<std::function<void()>> wakes_;
};

}  // namespace lr::httptest
