#include "internal/data/app/count_queue.h"

#include <algorithm>
#include <utility>

namespace lr::data::frontend {

Error CountQueue::Submit(Job& job) {
  std::unique_lock<std::mutex> lock(mu_);
  waiting_.push_back(&job);
  while (!job.done) {
    if (running_) {
      cv_.wait(lock);
      continue;
    }
    // No batch runs: this caller runs the oldest waiting counts, its own among them or not.
    running_ = true;
    const size_t n = std::min(waiting_.size(), max_batch_);
    std::vector<Job*> batch(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(n));
    waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(n));
    lock.unlock();
    Error failed;
    try {
      failed = run_(batch);
    } catch (...) {
      lock.lock();
      running_ = false;
      // The batch's counts did not commit: their callers must not wait for ever. This caller
      // leaves with the exception, so its own job, if still waiting, leaves the queue too.
      for (Job* j : batch) {
        j->result = Error::Plain("count batch aborted");
        j->done = true;
      }
      std::erase(waiting_, &job);
      cv_.notify_all();
      throw;
    }
    lock.lock();
    running_ = false;
    for (Job* j : batch) {
      if (failed) j->result = failed;
      j->done = true;
    }
    cv_.notify_all();
  }
  return std::move(job.result);
}

size_t CountQueue::Pending() {
  std::lock_guard<std::mutex> lock(mu_);
  return waiting_.size();
}

}  // namespace lr::data::frontend
