// Counts that arrive together share one write transaction. SQLite lets one writer in at a time,
// so counts made one transaction each wait in line for a commit apiece, and on PostgreSQL and
// MySQL the views of one much-viewed row wait on its lock one transaction after another, the
// more so with every process added on the database; here a writer thread of
// the queue's own runs every count waiting when it is free (up to a bound) in one transaction,
// while the next ones gather behind it. A caller learns its count's outcome only once the batch
// holding it has ended: its own result when the batch committed, the batch's failure (every
// count rolled back) when it did not. It learns it through a completion, called on the writer's
// thread, so that a request's serving thread goes on with its other connections meanwhile.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "common/base/continuation.h"
#include "common/base/ctx.h"
#include "common/base/error.h"

namespace lr::data::frontend {

class CountQueue {
 public:
  // One count waiting for its batch. It owns what it counts: the writer runs it after its
  // caller's call has begun to wait.
  struct Job {
    // The count, run by the runner inside the batch's transaction (the context carries it).
    std::function<Error(const Ctx& tx)> apply;
    Error result;  // the count's own outcome, set by the runner; final once the batch ended
  };
  // Runs a batch in one transaction and answers its commit: a failure there fails every job of
  // the batch, whatever their own results.
  using Runner = std::function<Error(std::span<Job* const> jobs)>;

  CountQueue(Runner run, size_t max_batch);
  // Runs every job still queued, then ends the writer.
  ~CountQueue();
  CountQueue(const CountQueue&) = delete;
  CountQueue& operator=(const CountQueue&) = delete;

  // Queues the job; done gets its outcome once a batch holding it has ended, on the writer's
  // thread (a continuation made for a request goes on on the request's own). done must not
  // block.
  void Submit(std::shared_ptr<Job> job, Then<void> done);

  // How many jobs wait for a batch now.
  size_t Pending();

 private:
  struct Queued {
    std::shared_ptr<Job> job;
    Then<void> done;
  };
  void Write();

  const Runner run_;
  const size_t max_batch_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<Queued> waiting_;  // guarded by mu_
  bool stopping_ = false;        // guarded by mu_
  std::thread writer_;           // last: it starts once the rest is made
};

}  // namespace lr::data::frontend
