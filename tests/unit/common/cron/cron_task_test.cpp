// The collection tasks' scheduler: the instants a task's expressions fire at in host local time,
// and the registry's replace and partial-failure rules.
#include "internal/biz/cron_task.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "internal/biz/collect_task_schedule.h"
#include "tests/unit/common/cron/fake_clock.h"
#include "tests/unit/common/log/test_support.h"
#include "tests/unit/support/wait.h"

namespace lr::biz {
namespace {

using cron::TimePoint;
using lr::testing::FakeClock;
using lr::testing::LocalText;
using lr::testing::LocalTime;
using lr::testing::WaitUntil;

std::string NextText(const CronTask& ct, cron::EntryId id) {
  const auto next = ct.NextFire(id);
  return next ? LocalText(*next) : "never";
}

// Counts runs per name.
class Runs {
 public:
  void Add(const std::string& name) {
    std::lock_guard<std::mutex> lock(mu_);
    ++count_[name];
  }
  int Count(const std::string& name) {
    std::lock_guard<std::mutex> lock(mu_);
    return count_[name];
  }

 private:
  std::mutex mu_;
  std::map<std::string, int> count_;
};

class CronTaskTest : public ::testing::Test {
 protected:
  lr::testing::ScopedTimeZone tz_{"CST-8"};
  Runs runs_;
};

// Each task's entry fires exactly at its instants, walked across day, week, month and year ends.
TEST_F(CronTaskTest, TaskEntriesFireAtTheirInstantsInLocalTime) {
  const struct {
    int32_t rule;
    const char* date;
    const char* time;
    TimePoint start;
    std::vector<std::string> want;
  } cases[] = {
      // 2024-03-30 is a Saturday; March ends on the Sunday.
      {1,
       "",
       "08:00:00",
       LocalTime(2024, 3, 30, 12, 0, 0),
       {"2024-03-31 08:00:00 Sun", "2024-04-01 08:00:00 Mon", "2024-04-02 08:00:00 Tue"}},
      {1,
       "",
       "20:30:15",
       LocalTime(2024, 3, 30, 20, 30, 15),  // exactly at a time: the next day's
       {"2024-03-31 20:30:15 Sun", "2024-04-01 20:30:15 Mon"}},
      {2,
       "1,5",
       "9:00:00",
       LocalTime(2024, 3, 30, 12, 0, 0),
       {"2024-04-01 09:00:00 Mon", "2024-04-05 09:00:00 Fri", "2024-04-08 09:00:00 Mon"}},
      {2,
       "6,7",
       "10:00:00",
       LocalTime(2024, 3, 30, 12, 0, 0),
       {"2024-03-31 10:00:00 Sun", "2024-04-06 10:00:00 Sat", "2024-04-07 10:00:00 Sun"}},
      {3,
       "1,15",
       "23:59:59",
       LocalTime(2024, 12, 15, 23, 59, 59),
       {"2025-01-01 23:59:59 Wed", "2025-01-15 23:59:59 Wed", "2025-02-01 23:59:59 Sat"}},
      {3,
       "31",
       "12:00:00",
       LocalTime(2024, 1, 31, 12, 0, 1),
       {"2024-03-31 12:00:00 Sun", "2024-05-31 12:00:00 Fri"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.date) + " " + c.time);
    auto clock = std::make_shared<FakeClock>(c.start);
    CronTask ct(clock);
    auto expr = TaskCronExpression(c.rule, c.date, *ReadTaskTime(c.time));
    ASSERT_TRUE(expr.ok());
    std::atomic<int> fired{0};
    ASSERT_FALSE(ct.AddCollectTask(7, {*expr}, [&] { ++fired; }));
    ct.Run();
    const auto entries = ct.Entries(7);
    ASSERT_EQ(entries.size(), 1u);
    for (size_t i = 0; i < c.want.size(); ++i) {
      ASSERT_TRUE(WaitUntil([&] { return NextText(ct, entries[0]) == c.want[i]; }))
          << "next is " << NextText(ct, entries[0]) << ", want " << c.want[i];
      clock->Set(*ct.NextFire(entries[0]));
      ASSERT_TRUE(WaitUntil([&] { return fired.load() == static_cast<int>(i) + 1; }));
    }
    ct.Stop();
    EXPECT_EQ(fired.load(), static_cast<int>(c.want.size()));
  }
}

TEST_F(CronTaskTest, ASecondRegistrationReplacesTheFirst) {
  auto clock = std::make_shared<FakeClock>(LocalTime(2024, 1, 1, 0, 0, 0));
  CronTask ct(clock);
  ct.Run();
  ASSERT_FALSE(ct.AddCollectTask(1, {"0 * * * * ?", "30 * * * * ?"}, [&] { runs_.Add("old"); }));
  const auto old_entries = ct.Entries(1);
  ASSERT_EQ(old_entries.size(), 2u);
  ASSERT_FALSE(ct.AddCollectTask(1, {"0 * * * * ?"}, [&] { runs_.Add("new"); }));
  const auto new_entries = ct.Entries(1);
  ASSERT_EQ(new_entries.size(), 1u);
  for (const auto id : old_entries) {
    EXPECT_NE(id, new_entries[0]);
    EXPECT_FALSE(ct.NextFire(id).has_value()) << "old entry " << id << " still scheduled";
  }

  clock->Set(LocalTime(2024, 1, 1, 0, 1, 0));  // the old and the new first entry both match
  ASSERT_TRUE(WaitUntil([&] { return runs_.Count("new") == 1; }));
  ct.Stop();
  EXPECT_EQ(runs_.Count("old"), 0);
}

TEST_F(CronTaskTest, ARefusedExpressionKeepsTheEntriesBeforeIt) {
  auto clock = std::make_shared<FakeClock>(LocalTime(2024, 1, 1, 0, 0, 0));
  CronTask ct(clock);
  ct.Run();
  ASSERT_FALSE(ct.AddCollectTask(3, {"0 0 6 * * ?"}, [&] { runs_.Add("earlier"); }));
  const Error err =
      ct.AddCollectTask(3, {"0 0 8 * * ?", "0 0 25 * * ?", "0 0 9 * * ?"}, [&] { runs_.Add("t"); });
  ASSERT_TRUE(err);
  EXPECT_NE(err.message().find("hour field"), std::string::npos) << err.message();
  const auto entries = ct.Entries(3);
  ASSERT_EQ(entries.size(), 1u);  // the earlier registration is gone, the third never added
  EXPECT_EQ(NextText(ct, entries[0]), "2024-01-01 08:00:00 Mon");

  // A refused first expression leaves the task without entries.
  ASSERT_FALSE(ct.AddCollectTask(4, {"0 0 7 * * ?"}, [&] { runs_.Add("four"); }));
  ASSERT_TRUE(ct.AddCollectTask(4, {""}, [&] { runs_.Add("four"); }));
  EXPECT_TRUE(ct.Entries(4).empty());

  for (int h : {6, 7, 8, 9}) {
    clock->Set(LocalTime(2024, 1, 1, h, 0, 0));
    if (h == 8) {
      ASSERT_TRUE(WaitUntil([&] { return runs_.Count("t") == 1; }));
    }
  }
  ct.Stop();
  EXPECT_EQ(runs_.Count("t"), 1);
  EXPECT_EQ(runs_.Count("earlier"), 0);
  EXPECT_EQ(runs_.Count("four"), 0);
}

TEST_F(CronTaskTest, DeleteDropsOnlyThatTasksEntries) {
  auto clock = std::make_shared<FakeClock>(LocalTime(2024, 1, 1, 0, 0, 0));
  CronTask ct(clock);
  ASSERT_FALSE(ct.AddCollectTask(1, {"0 0 8 * * ?", "0 0 20 * * ?"}, [&] { runs_.Add("one"); }));
  ASSERT_FALSE(ct.AddCollectTask(2, {"0 0 8 * * ?"}, [&] { runs_.Add("two"); }));
  ASSERT_FALSE(ct.AddCollectTask(5, {}, [] {}));  // registered without entries
  const auto gone = ct.Entries(1);
  ct.Run();
  ct.DeleteCollectTask(1);
  ct.DeleteCollectTask(99);  // never registered: nothing happens
  ct.DeleteCollectTask(5);
  EXPECT_TRUE(ct.Entries(1).empty());
  for (const auto id : gone) EXPECT_FALSE(ct.NextFire(id).has_value());
  ASSERT_EQ(ct.Entries(2).size(), 1u);

  clock->Set(LocalTime(2024, 1, 1, 8, 0, 0));
  ASSERT_TRUE(WaitUntil([&] { return runs_.Count("two") == 1; }));
  ct.Stop();
  EXPECT_EQ(runs_.Count("one"), 0);
}

// A run that lasts holds up neither the registry nor the other tasks' firings.
TEST_F(CronTaskTest, ALongRunHoldsUpNeitherTheRegistryNorOtherFirings) {
  auto clock = std::make_shared<FakeClock>(LocalTime(2024, 1, 1, 0, 0, 0));
  CronTask ct(clock);
  std::mutex mu;
  std::condition_variable cv;
  bool open = false;
  ASSERT_FALSE(ct.AddCollectTask(1, {"0 0 8 * * ?"}, [&] {
    runs_.Add("long-start");
    std::unique_lock<std::mutex> lock(mu);
    cv.wait_for(lock, lr::testing::kWaitLimit, [&] { return open; });
    runs_.Add("long-end");
  }));
  ct.Run();
  clock->Set(LocalTime(2024, 1, 1, 8, 0, 0));
  ASSERT_TRUE(WaitUntil([&] { return runs_.Count("long-start") == 1; }));

  // The run is still going: the task is edited, another is added, and that one fires.
  ASSERT_FALSE(ct.AddCollectTask(1, {"0 0 9 * * ?"}, [&] { runs_.Add("edited"); }));
  ASSERT_FALSE(ct.AddCollectTask(2, {"0 30 8 * * ?"}, [&] { runs_.Add("other"); }));
  clock->Set(LocalTime(2024, 1, 1, 8, 30, 0));
  ASSERT_TRUE(WaitUntil([&] { return runs_.Count("other") == 1; }));
  clock->Set(LocalTime(2024, 1, 1, 9, 0, 0));
  ASSERT_TRUE(WaitUntil([&] { return runs_.Count("edited") == 1; }));
  EXPECT_EQ(runs_.Count("long-end"), 0);

  {
    std::lock_guard<std::mutex> lock(mu);
    open = true;
  }
  cv.notify_all();
  ct.Stop();  // waits for the run under way
  EXPECT_EQ(runs_.Count("long-end"), 1);
}

// A firing that edits the registry (as a run re-reads its task) may still be under way when the
// scheduler goes: the end waits for it before the registry is freed.
TEST_F(CronTaskTest, TheEndWaitsForAFiringThatEditsTheRegistry) {
  auto clock = std::make_shared<FakeClock>(LocalTime(2024, 1, 1, 0, 0, 0));
  auto ct = std::make_unique<CronTask>(clock);
  std::atomic<bool> fired{false};
  CronTask* self = ct.get();
  ASSERT_FALSE(ct->AddCollectTask(1, {"0 0 8 * * ?"}, [&, self] {
    fired = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (int i = 0; i < 100; ++i) (void)self->AddCollectTask(2 + i, {"0 0 9 * * ?"}, [] {});
    runs_.Add("edited");
  }));
  ct->Run();
  clock->Set(LocalTime(2024, 1, 1, 8, 0, 0));
  ASSERT_TRUE(WaitUntil([&] { return fired.load(); }));
  ct.reset();  // no Stop first
  EXPECT_EQ(runs_.Count("edited"), 1);
}

}  // namespace
}  // namespace lr::biz
