/*
 * Worker threads share one queue under mu_: Post adds a job and wakes a thread, and Run executes
 * it with the lock released, so jobs may overlap.
 */
#include "internal/data/cache_threads.h"

#include <algorithm>
#include <utility>

namespace lr::data {

CacheThreads::CacheThreads(size_t count) {
  // A count of 0 still gives one thread, or queued jobs would wait forever.
  const size_t n = std::max<size_t>(1, count);
  threads_.reserve(n);
  for (size_t i = 0; i < n; ++i) threads_.emplace_back([this] { Run(); });
}

CacheThreads::~CacheThreads() {
  Stop();
}

void CacheThreads::Stop() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stopping_ = true;
  }
  cv_.notify_all();
  for (auto& t : threads_) {
    // Lets the destructor repeat an earlier Stop.
    if (t.joinable()) t.join();
  }
}

void CacheThreads::Post(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (!stopping_) {
      jobs_.push_back(std::move(job));
      // A moved-from std::function may still test true, so it is emptied explicitly.
      job = nullptr;
    }
  }
  // Once stopping, nothing waits for the queue: the job runs here.
  if (job) return job();
  cv_.notify_one();
}

void CacheThreads::Run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(mu_);
      cv_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopping, and nothing left
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

}  // namespace lr::data
