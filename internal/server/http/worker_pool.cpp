/*
 * Tasks pass through one mutex-guarded queue: Post appends and wakes one worker, and a worker
 * takes the oldest task and runs it with the lock released, so tasks can overlap and finish out of
 * order.
 */
#include "internal/server/http/worker_pool.h"

#include <utility>

namespace lr::http {

WorkerPool::WorkerPool(std::size_t threads) {
  if (threads == 0) threads = 1;
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Run(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stopping_ = true;
  }
  cv_.notify_all();
  for (auto& t : threads_) t.join();
}

void WorkerPool::Post(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    queue_.push_back(std::move(task));
  }
  cv_.notify_one();
}

void WorkerPool::Run() {
  while (true) {
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> lock(mu_);
      cv_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Nothing queued here means stopping_ is set, so a worker leaves only once the queue is
      // drained.
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    // A task's failure must not take the worker, and the process, with it.
    try {
      task();
    } catch (...) {
    }
  }
}

}  // namespace lr::http
