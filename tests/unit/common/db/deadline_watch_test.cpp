#include "common/db/deadline_watch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace lr::db {
namespace {

using Clock = DeadlineWatch::Clock;
using namespace std::chrono_literals;

// Waits, without a time limit of its own, until a flag is set.
class Latch {
 public:
  void Open() {
    std::lock_guard<std::mutex> lock(mu_);
    open_ = true;
    cv_.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(mu_);
    cv_.wait(lock, [this] { return open_; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool open_ = false;
};

TEST(DeadlineWatchTest, CancelsWhatPassesItsDeadlineAndNothingElse) {
  DeadlineWatch watch;
  struct Case {
    const char* name;
    Clock::duration from_now;
    bool fires;
  } cases[] = {{"passed", -1s, true}, {"now", 0s, true}, {"an hour ahead", 1h, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Latch ran;
    std::atomic<int> calls{0};
    auto armed = watch.Arm(Clock::now() + c.from_now, [&] {
      ++calls;
      ran.Open();
    });
    if (c.fires) ran.Wait();
    EXPECT_EQ(armed.Disarm(), c.fires);
    EXPECT_EQ(armed.Disarm(), c.fires);  // asked again: the same answer
    EXPECT_EQ(calls, c.fires ? 1 : 0);
  }
}

// Taking a deadline back while its cancel runs waits for the cancel to end, so the statement's
// connection outlives it.
TEST(DeadlineWatchTest, DisarmWaitsForARunningCancel) {
  DeadlineWatch watch;
  Latch entered, release;
  std::atomic<bool> finished{false};
  auto armed = watch.Arm(Clock::now(), [&] {
    entered.Open();
    release.Wait();
    finished = true;
  });
  entered.Wait();
  bool fired = false, finished_when_back = false;
  std::thread disarm([&] {
    fired = armed.Disarm();
    finished_when_back = finished;
  });
  release.Open();
  disarm.join();
  EXPECT_TRUE(fired);
  EXPECT_TRUE(finished_when_back);
}

// Many statements at once, from many threads, each with its own deadline: exactly the passed
// ones are cancelled, each once, and a later deadline never holds up an earlier one.
TEST(DeadlineWatchTest, ManyArmedFromManyThreads) {
  DeadlineWatch watch;
  constexpr int kThreads = 8, kEach = 50;
  std::atomic<int> cancelled{0};
  std::atomic<int> reported{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        const bool passed = (t + i) % 2 == 0;
        Latch ran;
        auto armed = watch.Arm(Clock::now() + (passed ? -1ms : 1h), [&] {
          ++cancelled;
          ran.Open();
        });
        if (passed) ran.Wait();
        if (armed.Disarm()) ++reported;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(cancelled, kThreads * kEach / 2);
  EXPECT_EQ(reported, kThreads * kEach / 2);
}

}  // namespace
}  // namespace lr::db
