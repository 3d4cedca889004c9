/*
 * Runs posted jobs from one queue on a fixed number of threads. Post queues a job under the lock
 * and wakes one thread; Run takes it from the front. The destructor sets stopping_, empties the
 * queue and joins.
 */
#include "internal/server/http/connection/decode_threads.h"

#include <algorithm>
#include <utility>

namespace lr::http {

std::size_t DecodeThreads::DefaultCount() {
  // A processor count of 0 (unknown) gives 2, 6 gives 3, 32 gives 8.
  return std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 2, 8);
}

DecodeThreads::DecodeThreads(std::size_t count) : count_(std::max<std::size_t>(count, 1)) {}

DecodeThreads::~DecodeThreads() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard<std::mutex> lock(mu_);
    stopping_ = true;
    // Swapped out so that the jobs' captures are destroyed after the lock is released.
    dropped.swap(jobs_);
  }
  cv_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void DecodeThreads::Post(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    // A server that never meets a long body never starts them.
    if (threads_.empty()) {
      for (std::size_t i = 0; i < count_; ++i) threads_.emplace_back([this] { Run(); });
    }
    jobs_.push_back(std::move(job));
  }
  cv_.notify_one();
}

void DecodeThreads::Run() {
  while (true) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(mu_);
      cv_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Run unlocked, so other threads can take jobs and a job may itself call Post.
    job();
  }
}

}  // namespace lr::http
