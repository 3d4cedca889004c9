// Counts that arrive together share one write transaction. SQLite lets one writer in at a time,
// so counts made one transaction each wait in line for a commit apiece; here the first count
// that finds no batch running runs every count waiting at that moment (up to a bound) in one
// transaction, while the next ones gather behind it. Each caller answers only once the batch
// holding its count has ended: its own result when the batch committed, the batch's failure
// (every count rolled back) when it did not.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"

namespace lr::data::frontend {

class CountQueue {
 public:
  // One count waiting for its batch. result is the count's own outcome, set by the runner.
  struct Job {
    // The count, run by the runner inside the batch's transaction (the context carries it).
    std::function<Error(const Ctx& tx)> apply;
    Error result;
    bool done = false;  // guarded by the queue's mutex
  };
  // Runs a batch in one transaction and answers its commit: a failure there fails every job of
  // the batch, whatever their own results.
  using Runner = std::function<Error(std::span<Job* const> jobs)>;

  CountQueue(Runner run, size_t max_batch) : run_(std::move(run)), max_batch_(max_batch) {}

  // Queues the job and waits until a batch holding it has run; its outcome.
  Error Submit(Job& job);

  // How many jobs wait for a batch now.
  size_t Pending();

 private:
  const Runner run_;
  const size_t max_batch_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<Job*> waiting_;  // guarded by mu_
  bool running_ = false;       // guarded by mu_: a batch is being run
};

}  // namespace lr::data::frontend
