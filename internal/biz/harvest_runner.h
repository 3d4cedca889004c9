// The background runs of operators' harvests. Each run gets a thread of its own and owns what it
// uses; a failure that escapes it is caught and logged. Stop() lets no new run begin, tells the
// running ones to finish early and waits for them, so a run never outlives the data layer.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

namespace lr::biz {

class HarvestRunner {
 public:
  HarvestRunner() = default;
  ~HarvestRunner() { Stop(); }
  HarvestRunner(const HarvestRunner&) = delete;
  HarvestRunner& operator=(const HarvestRunner&) = delete;

  // Runs job in the background; false, and job not run, once Stop() has been called.
  bool Start(std::function<void()> job);

  // Set once Stop() has begun; runs check it between films and exchanges abandon on it.
  bool Stopping() const { return stopping_.load(); }
  const std::atomic<bool>* StopFlag() const { return &stopping_; }

  // Refuses new runs, raises the stop flag and waits until every run has ended.
  void Stop();

  // Waits until no run is in flight, without stopping anything (tests).
  void WaitIdle();

  // Runs in flight (tests).
  size_t Active() const;

 private:
  std::atomic<bool> stopping_{false};
  mutable std::mutex mu_;
  std::condition_variable idle_;
  size_t active_ = 0;  // guarded by mu_
};

}  // namespace lr::biz
