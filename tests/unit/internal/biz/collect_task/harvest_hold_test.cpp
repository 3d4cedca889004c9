// Harvests left at 3 by a process that is gone: start-up and the sweep release them with a run
// log row that tells of the interruption and schedule the task again, while a run whose hold is
// still live is left alone; a stopped task fires again without a restart.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "internal/biz/collect_usecase.h"
#include "internal/biz/cron_task.h"
#include "internal/data/sql_collect_repo.h"
#include "internal/util/timeutil/date.h"
#include "tests/unit/common/cron/fake_clock.h"
#include "tests/unit/common/log/test_support.h"
#include "tests/unit/support/engine_fixture.h"

namespace lr::biz {
namespace {

using lr::testing::FakeClock;
using lr::testing::LocalTime;

constexpr const char* kInterrupted = "采集中断：执行采集的进程已退出，本次采集未完成";

class HarvestHoldTest : public lr::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    repo_ = data::NewCollectRepo(data_);
  }

  std::shared_ptr<CollectUseCase> Build(bool one_process) const {
    CollectUseCaseDeps deps;
    deps.data = data_;
    deps.collect_repo = repo_;
    deps.schedule_clock = clock_;
    deps.schedule_resync = std::chrono::milliseconds(0);
    deps.one_process = one_process;
    deps.harvest_hold = std::chrono::seconds(0);  // the sweep is called by the test
    return std::make_shared<CollectUseCase>(std::move(deps));
  }

  // A source at status, its hold lapsing at lease_until.
  int64_t AddSource(int32_t status, int64_t lease_until) {
    model::Collect row;
    row.id = next_id_++;
    row.name = "源" + std::to_string(row.id);
    row.resource_type = 1;
    row.video_resource_type = "[2]";
    row.content_type = 2;
    row.collect_addr = "http://127.0.0.1:9";
    row.data_handing = 1;
    row.site_id = 7;
    row.site_name = "站";
    row.status = status;
    row.harvest_holder = "gone";
    row.harvest_lease_until = lease_until;
    EXPECT_FALSE(repo_->AddCollect(Ctx::Background(), row));
    return row.id;
  }

  int64_t AddTask(int32_t status, int64_t lease_until, int64_t source) {
    model::CollectTask row;
    row.id = next_id_++;
    row.name = "任务" + std::to_string(row.id);
    row.collect_id = source;
    row.collect_scope = 4;
    row.task_rule = 1;
    row.task_time = R"(["13:00:00"])";
    row.content_distribute = 1;
    row.price_set = 1;
    row.status = status;
    row.harvest_holder = "gone";
    row.harvest_lease_until = lease_until;
    EXPECT_FALSE(repo_->AddCollectTask(Ctx::Background(), row));
    return row.id;
  }

  int64_t Status(const char* table, int64_t id) {
    return Int(std::string("SELECT f_status FROM ") + table + " WHERE f_id = ?", {id});
  }
  // The runs logged for the source that tell of an interruption.
  int64_t InterruptedRuns(int64_t source) {
    return Int(
        "SELECT COUNT(*) FROM t_collect_log l JOIN t_collect_detail d ON d.f_log_id = l.f_id "
        "WHERE l.f_collect_id = ? AND d.status = 2 AND d.remark = ?",
        {source, std::string(kInterrupted)});
  }

  lr::testing::ScopedTimeZone tz_{"CST-8"};
  std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>(LocalTime(2024, 3, 30, 12, 0, 0));
  std::shared_ptr<repo::CollectRepo> repo_;
  int64_t next_id_ = 1000000001;
};

// At start one process alone releases every run left at 3; of several, only those whose hold
// lapsed. A released task is scheduled, a task still held elsewhere is not.
TEST_P(HarvestHoldTest, StartUpReleasesRunsLeftByAProcessThatIsGone) {
  const int64_t later = util::NowUnix() + 3600;
  for (const bool one_process : {true, false}) {
    SCOPED_TRACE(one_process ? "one process" : "several processes");
    const int64_t lapsed_src = AddSource(3, 0);
    const int64_t live_src = AddSource(3, later);
    const int64_t idle_src = AddSource(1, 0);
    const int64_t lapsed_task = AddTask(3, 0, idle_src);
    const int64_t live_task = AddTask(3, later, idle_src);
    const auto uc = Build(one_process);

    EXPECT_EQ(Status("t_collect", lapsed_src), 1);
    EXPECT_EQ(InterruptedRuns(lapsed_src), 1);
    EXPECT_EQ(Status("t_collect_task", lapsed_task), 1);
    EXPECT_EQ(uc->cron_task().Entries(lapsed_task).size(), 1u);
    // The task's run is logged under its source, with the source's names.
    EXPECT_EQ(InterruptedRuns(idle_src), one_process ? 2 : 1);
    EXPECT_EQ(Text("SELECT f_site_name FROM t_collect_log WHERE f_collect_id = ?", {idle_src}),
              "站");
    EXPECT_EQ(Status("t_collect", idle_src), 1);

    EXPECT_EQ(Status("t_collect", live_src), one_process ? 1 : 3);
    EXPECT_EQ(InterruptedRuns(live_src), one_process ? 1 : 0);
    EXPECT_EQ(Status("t_collect_task", live_task), one_process ? 1 : 3);
    EXPECT_EQ(uc->cron_task().Entries(live_task).size(), one_process ? 1u : 0u);

    // A second sweep finds nothing more to release.
    uc->ReleaseStaleHarvests(Ctx::Background(), util::NowUnix());
    EXPECT_EQ(InterruptedRuns(lapsed_src), 1);
    EXPECT_EQ(InterruptedRuns(idle_src), one_process ? 2 : 1);
  }
}

// A hold that is renewed stays live; once its holder stops renewing it lapses and any process's
// sweep releases the run, exactly once.
TEST_P(HarvestHoldTest, ASweepReleasesOnlyHoldsThatLapsed) {
  const int64_t now = util::NowUnix();
  const int64_t source = AddSource(1, 0);
  const int64_t task = AddTask(1, 0, source);
  const auto mine = Build(false);
  const auto other = Build(false);
  Exec(
      "UPDATE t_collect_task SET f_status = 3, f_harvest_holder = 'p1', "
      "f_harvest_lease_until = ? WHERE f_id = ?",
      {now + 30, task});

  ASSERT_FALSE(repo_->RenewHarvestHolds(Ctx::Background(), "p2", {}, {task}, now + 60));
  other->ReleaseStaleHarvests(Ctx::Background(), now + 45);  // p2 does not hold it
  EXPECT_EQ(Status("t_collect_task", task), 1);
  EXPECT_EQ(InterruptedRuns(source), 1);

  Exec("UPDATE t_collect_task SET f_status = 3, f_harvest_lease_until = ? WHERE f_id = ?",
       {now + 30, task});
  ASSERT_FALSE(repo_->RenewHarvestHolds(Ctx::Background(), "p1", {}, {task}, now + 60));
  other->ReleaseStaleHarvests(Ctx::Background(), now + 45);
  EXPECT_EQ(Status("t_collect_task", task), 3);
  mine->ReleaseStaleHarvests(Ctx::Background(), now + 61);
  other->ReleaseStaleHarvests(Ctx::Background(), now + 61);
  EXPECT_EQ(Status("t_collect_task", task), 1);
  EXPECT_EQ(InterruptedRuns(source), 2);
  EXPECT_EQ(mine->cron_task().Entries(task).size(), 1u);
}

// A task held at 3 by a run elsewhere at start has no entries; when it is stopped, here or at
// another process, its next time is scheduled without a restart.
TEST_P(HarvestHoldTest, AStoppedTaskIsScheduledAgain) {
  const int64_t later = util::NowUnix() + 3600;
  const int64_t source = AddSource(1, 0);
  const int64_t here = AddTask(3, later, source);
  const int64_t elsewhere = AddTask(3, later, source);
  const auto uc = Build(false);
  ASSERT_TRUE(uc->cron_task().Entries(here).empty());
  ASSERT_TRUE(uc->cron_task().Entries(elsewhere).empty());

  EXPECT_FALSE(uc->SotpCollectTask(Ctx::Background(), here));
  Exec("UPDATE t_collect_task SET f_status = 1 WHERE f_id = ?", {elsewhere});
  uc->SyncSchedule(Ctx::Background());
  EXPECT_EQ(uc->cron_task().Entries(here).size(), 1u);
  EXPECT_EQ(uc->cron_task().Entries(elsewhere).size(), 1u);
  EXPECT_EQ(InterruptedRuns(source), 0);
}

LR_ENGINE_SUITE(HarvestHoldTest);

}  // namespace
}  // namespace lr::biz
