#include "internal/data/app/count_queue.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace lr::data::frontend {

CountQueue::CountQueue(Runner run, size_t max_batch)
    : run_(std::move(run)), max_batch_(max_batch), writer_([this] { Write(); }) {}

CountQueue::~CountQueue() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stopping_ = true;
  }
  cv_.notify_all();
  writer_.join();
}

void CountQueue::Submit(std::shared_ptr<Job> job, Then<void> done) {
  std::lock_guard<std::mutex> lock(mu_);
  waiting_.push_back({std::move(job), std::move(done)});
  cv_.notify_one();
}

size_t CountQueue::Pending() {
  std::lock_guard<std::mutex> lock(mu_);
  return waiting_.size();
}

void CountQueue::Write() {
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    cv_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    if (waiting_.empty()) return;
    // The oldest waiting counts, as many as a batch holds.
    const auto n = static_cast<std::ptrdiff_t>(std::min(waiting_.size(), max_batch_));
    std::vector<Queued> batch(std::make_move_iterator(waiting_.begin()),
                              std::make_move_iterator(waiting_.begin() + n));
    waiting_.erase(waiting_.begin(), waiting_.begin() + n);
    lock.unlock();

    std::vector<Job*> jobs;
    jobs.reserve(batch.size());
    for (const Queued& q : batch) jobs.push_back(q.job.get());
    Error failed;
    try {
      failed = run_(jobs);
    } catch (...) {
      // The batch's counts did not commit, whatever each of them had answered.
      for (Job* j : jobs) j->result = Error::Plain("count batch aborted");
    }
    for (Queued& q : batch) {
      if (failed) q.job->result = failed;
      try {
        q.done(std::move(q.job->result));
      } catch (...) {
        // A completion that throws is the caller's failure; the writer goes on with the next.
      }
    }
    batch.clear();
    lock.lock();
  }
}

}  // namespace lr::data::frontend
