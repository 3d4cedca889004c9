// The queue that lets concurrent counts share a transaction: every job runs in exactly one
// batch, on the queue's writer and never on a caller's thread; a caller's completion runs only
// after its batch ended, on the writer's thread; counts waiting together run together
// (within the bound); a failed batch fails each of its jobs while the others keep theirs; and
// the end of the queue runs what still waits.
#include "internal/data/app/count_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "common/base/continuation.h"

namespace lr::data::frontend {
namespace {

using namespace std::chrono_literals;

// What the runner saw: the jobs of each batch, in order, by the job's number.
struct Log {
  std::mutex mu;
  std::vector<std::vector<int>> batches;
  std::map<int, int> batch_of;  // job number -> batch index
  std::vector<bool> ended;      // per batch: the runner returned
  std::set<std::thread::id> runners;
};

std::shared_ptr<CountQueue::Job> JobOf(std::function<Error(const Ctx&)> apply) {
  auto job = std::make_shared<CountQueue::Job>();
  job->apply = std::move(apply);
  return job;
}

// Submits the job and blocks until its completion has run.
Error Wait(CountQueue& queue, std::shared_ptr<CountQueue::Job> job) {
  return Await<void>([&](Then<void> done) { queue.Submit(std::move(job), std::move(done)); });
}

// Waits (bounded) until pred holds.
template <class Pred>
bool Eventually(Pred pred) {
  for (auto until = std::chrono::steady_clock::now() + 10s;
       std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(1ms)) {
    if (pred()) return true;
  }
  return pred();
}

TEST(CountQueueTest, CountsWaitingTogetherShareABatchAndAnswerAfterIt) {
  Log log;
  std::atomic<bool> release{false};
  std::atomic<int> first_batch_running{0};
  CountQueue* queue_ptr = nullptr;
  CountQueue queue(
      [&](std::span<CountQueue::Job* const> jobs) -> Error {
        size_t index;
        {
          std::lock_guard<std::mutex> lock(log.mu);
          index = log.batches.size();
          log.batches.emplace_back();
          log.ended.push_back(false);
          log.runners.insert(std::this_thread::get_id());
        }
        if (index == 0) {
          // The first batch holds the turn until the others have queued behind it.
          first_batch_running = 1;
          while (!release) std::this_thread::sleep_for(1ms);
        }
        for (CountQueue::Job* j : jobs) {
          if (Error e = j->apply(Ctx())) j->result = e;
        }
        std::lock_guard<std::mutex> lock(log.mu);
        log.ended[index] = true;
        return Error();
      },
      8);
  queue_ptr = &queue;

  constexpr int kJobs = 21;
  std::vector<Error> answers(kJobs);
  std::vector<int> answered_after(kJobs, -1);  // did the job's batch end before its answer
  std::vector<std::thread> threads;
  std::set<std::thread::id> callers;
  auto submit = [&](int n) {
    {
      std::lock_guard<std::mutex> lock(log.mu);
      callers.insert(std::this_thread::get_id());
    }
    auto job = JobOf([&, n](const Ctx&) -> Error {
      std::lock_guard<std::mutex> lock(log.mu);
      log.batches.back().push_back(n);
      log.batch_of[n] = static_cast<int>(log.batches.size()) - 1;
      // Job 5 fails alone; the others of its batch keep their success.
      return n == 5 ? Error::Plain("job 5 failed") : Error();
    });
    answers[static_cast<size_t>(n)] = Wait(*queue_ptr, job);
    std::lock_guard<std::mutex> lock(log.mu);
    answered_after[static_cast<size_t>(n)] =
        log.ended[static_cast<size_t>(log.batch_of[n])] ? 1 : 0;
  };
  threads.emplace_back(submit, 0);
  ASSERT_TRUE(Eventually([&] { return first_batch_running.load() == 1; }));
  for (int n = 1; n < kJobs; ++n) threads.emplace_back(submit, n);
  ASSERT_TRUE(Eventually([&] { return queue.Pending() == kJobs - 1; }));
  release = true;
  for (auto& t : threads) t.join();

  // 1 alone, then the 20 that waited in batches of at most 8: 8, 8, 4.
  ASSERT_EQ(log.batches.size(), 4u);
  EXPECT_EQ(log.batches[0], std::vector<int>{0});
  std::vector<int> seen(kJobs, 0);
  for (size_t b = 1; b < log.batches.size(); ++b) {
    EXPECT_EQ(log.batches[b].size(), b < 3 ? 8u : 4u) << "batch " << b;
    for (int n : log.batches[b]) ++seen[static_cast<size_t>(n)];
  }
  ++seen[0];
  // One writer ran every batch, and no caller's thread ran one.
  ASSERT_EQ(log.runners.size(), 1u);
  EXPECT_EQ(callers.count(*log.runners.begin()), 0u);
  for (int n = 0; n < kJobs; ++n) {
    EXPECT_EQ(seen[static_cast<size_t>(n)], 1) << "job " << n << " runs exactly once";
    EXPECT_EQ(answered_after[static_cast<size_t>(n)], 1) << "job " << n << " answered early";
    EXPECT_EQ(answers[static_cast<size_t>(n)].message(), n == 5 ? "job 5 failed" : "")
        << "job " << n;
  }
}

TEST(CountQueueTest, AFailedCommitFailsEveryJobOfItsBatchOnly) {
  std::atomic<bool> release{false};
  std::atomic<int> batches{0};
  CountQueue* queue_ptr = nullptr;
  CountQueue queue(
      [&](std::span<CountQueue::Job* const> jobs) -> Error {
        const int index = batches++;
        if (index == 0) {
          while (!release) std::this_thread::sleep_for(1ms);
        }
        for (CountQueue::Job* j : jobs) j->result = j->apply(Ctx());
        // The second batch's commit fails.
        return index == 1 ? Error::Plain("commit failed") : Error();
      },
      64);
  queue_ptr = &queue;
  constexpr int kJobs = 12;
  std::vector<Error> answers(kJobs);
  std::vector<std::thread> threads;
  auto submit = [&](int n) {
    answers[static_cast<size_t>(n)] = Wait(*queue_ptr, JobOf([](const Ctx&) { return Error(); }));
  };
  threads.emplace_back(submit, 0);
  ASSERT_TRUE(Eventually([&] { return batches.load() == 1; }));
  for (int n = 1; n < kJobs; ++n) threads.emplace_back(submit, n);
  ASSERT_TRUE(Eventually([&] { return queue.Pending() == kJobs - 1; }));
  release = true;
  for (auto& t : threads) t.join();
  EXPECT_EQ(batches.load(), 2);
  EXPECT_FALSE(answers[0]) << "the first batch committed";
  for (int n = 1; n < kJobs; ++n) {
    EXPECT_EQ(answers[static_cast<size_t>(n)].message(), "commit failed") << "job " << n;
  }
}

TEST(CountQueueTest, ACompletionRunsOnTheWritersThreadOnceItsBatchEnded) {
  std::thread::id runner;
  std::atomic<bool> batch_ended{false};
  CountQueue queue(
      [&](std::span<CountQueue::Job* const> jobs) -> Error {
        runner = std::this_thread::get_id();
        for (CountQueue::Job* j : jobs) j->result = j->apply(Ctx());
        batch_ended = true;
        return Error();
      },
      8);
  std::promise<std::pair<std::thread::id, Error>> completed;
  queue.Submit(JobOf([](const Ctx&) { return Error::Plain("its own outcome"); }), [&](Error err) {
    EXPECT_TRUE(batch_ended.load()) << "completed before its batch ended";
    completed.set_value({std::this_thread::get_id(), std::move(err)});
  });
  auto [thread, got] = completed.get_future().get();
  EXPECT_EQ(got.message(), "its own outcome");
  // Told by the writer, not by the caller itself: one made for a request goes back on its own.
  EXPECT_EQ(thread, runner);
  EXPECT_NE(thread, std::this_thread::get_id());
}

TEST(CountQueueTest, TheQueuesEndRunsTheJobsStillWaiting) {
  std::atomic<bool> release{false};
  std::atomic<int> batches{0}, applied{0};
  auto queue = std::make_unique<CountQueue>(
      [&](std::span<CountQueue::Job* const> jobs) -> Error {
        if (batches++ == 0) {
          while (!release) std::this_thread::sleep_for(1ms);
        }
        for (CountQueue::Job* j : jobs) j->result = j->apply(Ctx());
        return Error();
      },
      64);
  auto apply = [&](const Ctx&) {
    ++applied;
    return Error();
  };
  constexpr int kJobs = 6;
  std::vector<std::future<Error>> answers;
  answers.push_back(std::async(std::launch::async, [&] { return Wait(*queue, JobOf(apply)); }));
  ASSERT_TRUE(Eventually([&] { return batches.load() == 1; }));
  for (int n = 1; n < kJobs; ++n) {
    answers.push_back(std::async(std::launch::async, [&] { return Wait(*queue, JobOf(apply)); }));
  }
  ASSERT_TRUE(Eventually([&] { return queue->Pending() == kJobs - 1; }));
  auto ended = std::async(std::launch::async, [&] { queue.reset(); });
  release = true;
  ended.get();
  EXPECT_EQ(applied.load(), kJobs);
  for (auto& a : answers) EXPECT_FALSE(a.get());
}

}  // namespace
}  // namespace lr::data::frontend
