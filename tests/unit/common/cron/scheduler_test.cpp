/*
 * Drives a Scheduler with a fake clock, so that hours of cron time pass in an instant. Each test
 * adds jobs that record their names in Runs, starts the scheduler, sets the clock to a chosen time
 * and waits until the expected run is recorded before moving the clock on. Jobs run concurrently
 * with the test, so that wait is what keeps the steps in order. Exact counts are mostly read after
 * Stop, when no job can still add to them.
 */
#include "common/cron/scheduler.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/unit/common/cron/fake_clock.h"
#include "tests/unit/common/log/test_support.h"
#include "tests/unit/support/wait.h"

namespace lr::cron {
namespace {

using lr::testing::FakeClock;
using lr::testing::LocalTime;
using namespace std::chrono_literals;

// Records job runs; Wait blocks until a name has run a number of times (a hang guard, not a
// timing check).
class Runs {
 public:
  void Add(const std::string& name) {
    std::lock_guard<std::mutex> lock(mu_);
    ++count_[name];
    order_.push_back(name);
    cv_.notify_all();
  }
  // True as soon as the name has run at least n times, false after 30 seconds. Extra runs do not
  // make it fail, so an upper bound needs Count.
  bool Wait(const std::string& name, int n) {
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_for(lock, 30s, [&] { return count_[name] >= n; });
  }
  int Count(const std::string& name) {
    std::lock_guard<std::mutex> lock(mu_);
    // Indexing creates a missing entry as 0, so a job that never ran reads as 0.
    return count_[name];
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::map<std::string, int> count_;
  std::vector<std::string> order_;
};

// A gate that jobs wait at until the test opens it.
class Gate {
 public:
  void Open() {
    std::lock_guard<std::mutex> lock(mu_);
    open_ = true;
    cv_.notify_all();
  }
  void Pass() {
    std::unique_lock<std::mutex> lock(mu_);
    // The result is ignored: if the test never opens the gate, the job goes on after the limit,
    // and a Stop that waits for it can still return.
    cv_.wait_for(lock, lr::testing::kWaitLimit, [&] { return open_; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool open_ = false;
};

class SchedulerTest : public ::testing::Test {
 protected:
  // POSIX zone text counts westward, so CST-8 is eight hours ahead of UTC. Declared before clock_
  // because members are initialised in order and clock_ starts from a LocalTime.
  lr::testing::ScopedTimeZone tz_{"CST-8"};
  std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>(LocalTime(2024, 1, 1, 0, 0, 0));
  Runs runs_;
};

TEST_F(SchedulerTest, EntriesFireAtTheirTimes) {
  Scheduler s(clock_);
  auto purge = s.Add("0 0 1 * * *", [&] { runs_.Add("purge"); });
  auto every10 = s.Add("*/10 * * * * *", [&] { runs_.Add("every10"); });
  ASSERT_TRUE(purge.ok());
  ASSERT_TRUE(every10.ok());
  // Ids grow in the order of adding.
  EXPECT_LT(*purge, *every10);
  s.Start();

  clock_->Set(LocalTime(2024, 1, 1, 0, 0, 10));
  ASSERT_TRUE(runs_.Wait("every10", 1));
  clock_->Set(LocalTime(2024, 1, 1, 0, 0, 20));
  ASSERT_TRUE(runs_.Wait("every10", 2));
  // From 00:00:20 to 01:00:00 every10 passes 358 fire times but runs once, which makes its total
  // 3.
  clock_->Set(LocalTime(2024, 1, 1, 1, 0, 0));
  ASSERT_TRUE(runs_.Wait("purge", 1));
  ASSERT_TRUE(runs_.Wait("every10", 3));
  s.Stop();

  // A jump of many fire times gives one run, not a burst of catching up.
  EXPECT_EQ(runs_.Count("every10"), 3);
  EXPECT_EQ(runs_.Count("purge"), 1);
}

TEST_F(SchedulerTest, ASlowJobDelaysNeitherOthersNorItsOwnNextRun) {
  // Declared before the scheduler, so the gate outlives the jobs that hold a reference to it.
  Gate gate;
  std::atomic<int> slow_started{0};
  Scheduler s(clock_);
  ASSERT_TRUE(s.Add("*/10 * * * * *", [&] {
                 ++slow_started;
                 runs_.Add("slow-start");
                 gate.Pass();
                 runs_.Add("slow-end");
               }).ok());
  ASSERT_TRUE(s.Add("*/5 * * * * *", [&] { runs_.Add("quick"); }).ok());
  s.Start();

  // This step passes both 00:00:05 and 00:00:10 for the quick job, which still count as one run.
  clock_->Set(LocalTime(2024, 1, 1, 0, 0, 10));
  ASSERT_TRUE(runs_.Wait("slow-start", 1));
  ASSERT_TRUE(runs_.Wait("quick", 1));
  clock_->Set(LocalTime(2024, 1, 1, 0, 0, 15));
  ASSERT_TRUE(runs_.Wait("quick", 2));  // the first slow run is still at the gate
  clock_->Set(LocalTime(2024, 1, 1, 0, 0, 20));
  ASSERT_TRUE(runs_.Wait("slow-start", 2));  // overlaps its own earlier run
  // Both slow runs, from 00:00:10 and 00:00:20, are now held at the gate.
  EXPECT_EQ(runs_.Count("slow-end"), 0);

  gate.Open();
  s.Stop();  // waits for the running jobs
  EXPECT_EQ(runs_.Count("slow-end"), 2);
}

TEST_F(SchedulerTest, RemovedAndLaterAddedEntries) {
  Scheduler s(clock_);
  auto gone = s.Add("*/10 * * * * *", [&] { runs_.Add("gone"); });
  ASSERT_TRUE(gone.ok());
  ASSERT_TRUE(s.Add("*/10 * * * * *", [&] { runs_.Add("kept"); }).ok());
  s.Start();
  s.Remove(*gone);
  s.Remove(12345);  // unknown: nothing happens
  EXPECT_EQ(s.Size(), 1u);

  clock_->Set(LocalTime(2024, 1, 1, 0, 0, 10));
  ASSERT_TRUE(runs_.Wait("kept", 1));

  // Added while running: counts from now, so 00:00:30 is its first time.
  ASSERT_TRUE(s.Add("30 * * * * *", [&] { runs_.Add("late"); }).ok());
  // Passes 00:00:20 and 00:00:30 for the kept job in one step, so its count goes from 1 to 2.
  clock_->Set(LocalTime(2024, 1, 1, 0, 0, 30));
  ASSERT_TRUE(runs_.Wait("late", 1));
  ASSERT_TRUE(runs_.Wait("kept", 2));
  s.Stop();
  EXPECT_EQ(runs_.Count("gone"), 0);
}

TEST_F(SchedulerTest, NextFireIsKnownFromStartAndMovesOnWithEachFiring) {
  Scheduler s(clock_);
  auto id = s.Add("*/10 * * * * *", [&] { runs_.Add("tick"); });
  ASSERT_TRUE(id.ok());
  EXPECT_FALSE(s.NextFire(*id).has_value());  // not started
  s.Start();
  // The start time 00:00:00 matches the spec too, but the next fire time lies strictly after now.
  EXPECT_EQ(s.NextFire(*id), LocalTime(2024, 1, 1, 0, 0, 10));
  clock_->Set(LocalTime(2024, 1, 1, 0, 0, 10));
  ASSERT_TRUE(runs_.Wait("tick", 1));
  // Polled, so the test does not depend on whether the next time moves before or after the job
  // records its run.
  ASSERT_TRUE(
      lr::testing::WaitUntil([&] { return s.NextFire(*id) == LocalTime(2024, 1, 1, 0, 0, 20); }));
  s.Remove(*id);
  EXPECT_FALSE(s.NextFire(*id).has_value());
  EXPECT_FALSE(s.NextFire(999).has_value());
  s.Stop();
}

TEST_F(SchedulerTest, BadSpecIsRefusedAndAJobThatThrowsEndsOnlyItsRun) {
  Scheduler s(clock_);
  // The fields start with seconds, so 25 stands in the hour field, which ends at 23.
  auto bad = s.Add("0 0 25 * * *", [] {});
  ASSERT_FALSE(bad.ok());
  EXPECT_NE(bad.error().message().find("hour field"), std::string::npos);
  EXPECT_EQ(s.Size(), 0u);

  ASSERT_TRUE(s.Add("*/10 * * * * *", [&] {
                 runs_.Add("thrower");
                 throw std::runtime_error("harvest failed");
               }).ok());
  s.Start();
  clock_->Set(LocalTime(2024, 1, 1, 0, 0, 10));
  ASSERT_TRUE(runs_.Wait("thrower", 1));
  clock_->Set(LocalTime(2024, 1, 1, 0, 0, 20));
  // A second run shows that the exception neither removed the entry nor ended the scheduling.
  ASSERT_TRUE(runs_.Wait("thrower", 2));
  s.Stop();
  s.Start();  // a stopped scheduler can start again
  clock_->Set(LocalTime(2024, 1, 1, 0, 0, 30));
  ASSERT_TRUE(runs_.Wait("thrower", 3));
}

}  // namespace
}  // namespace lr::cron
