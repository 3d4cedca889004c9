// The collection tasks' schedule as the use case keeps it: what start-up registers, how adds,
// edits, switches and deletes change a task's entries, and the runs that stop before touching
// their task. The scheduler runs on a fake clock in a fixed zone, so entries are read as instants.
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "internal/biz/collect_usecase.h"
#include "internal/biz/cron_task.h"
#include "internal/data/sql_collect_repo.h"
#include "internal/service/collect_service.h"
#include "internal/util/timeutil/date.h"
#include "tests/unit/common/cron/fake_clock.h"
#include "tests/unit/common/log/test_support.h"
#include "tests/unit/support/captured_log.h"
#include "tests/unit/support/engine_fixture.h"
#include "tests/unit/support/wait.h"

namespace lr::biz {
namespace {

namespace collect_api = ::api::duvevi_vovi::v1::collect;

using lr::testing::FakeClock;
using lr::testing::LocalText;
using lr::testing::LocalTime;

class CollectTaskUseCaseTest : public lr::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    repo_ = data::NewCollectRepo(data_);
  }

  // Built after the rows it is to find at start-up.
  void Build() {
    uc_ = Another();
    srv_ = std::make_shared<service::CollectSrvService>(uc_);
  }
  // The use case of a further process on the same database. Resyncs only when asked.
  std::shared_ptr<CollectUseCase> Another() const {
    CollectUseCaseDeps deps;
    deps.data = data_;
    deps.collect_repo = repo_;
    deps.schedule_clock = clock_;
    deps.schedule_resync = std::chrono::milliseconds(0);
    return std::make_shared<CollectUseCase>(std::move(deps));
  }

  int64_t AddSource(int32_t status, const std::string& kinds = "[2]") {
    model::Collect row;
    row.id = next_id_++;
    row.name = "源" + std::to_string(row.id);
    row.resource_type = 1;
    row.video_resource_type = kinds;
    row.content_type = 1;
    row.collect_addr = "http://127.0.0.1:9";
    row.data_handing = 1;
    row.site_id = 1;
    row.status = status;
    EXPECT_FALSE(repo_->AddCollect(Ctx::Background(), row));
    return row.id;
  }

  int64_t AddTaskRow(int32_t status, int32_t rule, const std::string& date,
                     const std::string& times, int64_t source = 0) {
    model::CollectTask row;
    row.id = next_id_++;
    row.name = "任务" + std::to_string(row.id);
    row.collect_id = source;
    row.collect_scope = 4;
    row.task_rule = rule;
    row.task_date = date;
    row.task_time = times;
    row.content_distribute = 1;
    row.price_set = 1;
    row.status = status;
    EXPECT_FALSE(repo_->AddCollectTask(Ctx::Background(), row));
    return row.id;
  }

  // The task's entries as their next instants, in registration order.
  std::vector<std::string> Next(int64_t task) const {
    std::vector<std::string> out;
    for (const auto id : uc_->cron_task().Entries(task)) {
      const auto next = uc_->cron_task().NextFire(id);
      out.push_back(next ? LocalText(*next) : "never");
    }
    return out;
  }

  lr::testing::ScopedTimeZone tz_{"CST-8"};
  // A Saturday; the month ends on the Sunday after.
  std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>(LocalTime(2024, 3, 30, 12, 0, 0));
  std::shared_ptr<repo::CollectRepo> repo_;
  std::shared_ptr<CollectUseCase> uc_;
  // The use case behind its service, which maps the messages.
  std::shared_ptr<service::CollectSrvService> srv_;
  int64_t next_id_ = 1000000001;
};

using Want = std::vector<std::string>;

TEST_P(CollectTaskUseCaseTest, StartUpRegistersEnabledTasksFromTheirRuleDatesAndTimes) {
  const int64_t daily = AddTaskRow(1, 1, "", R"(["08:00:00","20:30:15"])");
  const int64_t weekly = AddTaskRow(1, 2, "1,5", R"(["9:00:00"])");
  const int64_t weekend = AddTaskRow(1, 2, "6,7", R"(["10:00:00"])");
  const int64_t monthly = AddTaskRow(1, 3, "1,15", R"(["23:59:59"])");
  const int64_t skipped = AddTaskRow(1, 1, "", R"(["24:00:00","08:0:00","12:00:00"])");
  const int64_t unsafe = AddTaskRow(1, 2, "1;rm", R"(["09:00:00"])");
  const int64_t disabled = AddTaskRow(2, 1, "", R"(["08:00:00"])");
  const int64_t running = AddTaskRow(3, 1, "", R"(["08:00:00"])");
  const int64_t no_times = AddTaskRow(1, 1, "", "null");
  // Held by a run of a process that still renews it.
  Exec("UPDATE t_collect_task SET f_harvest_lease_until = ? WHERE f_id = ?",
       {util::NowUnix() + 3600, running});
  Build();

  EXPECT_EQ(Next(daily), (Want{"2024-03-31 08:00:00 Sun", "2024-03-30 20:30:15 Sat"}));
  EXPECT_EQ(Next(weekly), (Want{"2024-04-01 09:00:00 Mon"}));
  EXPECT_EQ(Next(weekend), (Want{"2024-03-31 10:00:00 Sun"}));
  EXPECT_EQ(Next(monthly), (Want{"2024-04-01 23:59:59 Mon"}));
  EXPECT_EQ(Next(skipped), (Want{"2024-03-31 12:00:00 Sun"}));
  EXPECT_TRUE(Next(unsafe).empty());
  EXPECT_TRUE(Logged("添加采集任务 " + std::to_string(unsafe) + " 失败"));
  EXPECT_TRUE(Next(disabled).empty());
  EXPECT_TRUE(Next(running).empty());
  EXPECT_TRUE(Next(no_times).empty());
  EXPECT_TRUE(Logged("没有配置采集任务执行时间"));
  EXPECT_TRUE(Logged("cron Str:0 0 9 * * 1,5 "));
}

TEST_P(CollectTaskUseCaseTest, EditsSwitchesAndDeletesChangeTheEntries) {
  const int64_t source = AddSource(1);
  Build();
  const Ctx ctx = Ctx::Background();

  collect_api::AddCollectTaskReq add;
  add.set_task_name("每日");
  add.set_collect_id(source);
  add.set_collect_scope(1);
  add.set_task_rule(1);
  add.set_content_distribute(1);
  add.set_price_set(1);
  add.set_status(1);
  ASSERT_TRUE(srv_->AddCollectTask(ctx, add).ok());
  const int64_t id = Int("SELECT f_id FROM t_collect_task WHERE f_name = ?", {"每日"});
  EXPECT_EQ(Next(id), (Want{"2024-03-31 00:00:00 Sun"}));  // no times: midnight

  collect_api::UpdateCollectTaskReq edit;
  edit.set_id(id);
  edit.set_task_name("每日");
  edit.set_collect_id(source);
  edit.set_collect_scope(1);
  edit.set_task_rule(3);
  edit.set_collect_date("1,15");
  edit.add_task_time("23:59:59");
  edit.set_content_distribute(1);
  edit.set_price_set(1);
  edit.set_status(1);
  ASSERT_TRUE(srv_->UpdateCollectTask(ctx, edit).ok());
  EXPECT_EQ(Next(id), (Want{"2024-04-01 23:59:59 Mon"}));

  collect_api::RequestUpdateStatus off;
  off.set_id(id);
  off.set_status(2);
  ASSERT_TRUE(srv_->UpdateCollectTaskStatus(ctx, off).ok());
  EXPECT_TRUE(Next(id).empty());
  collect_api::RequestBatchUpdateStatus on;
  on.add_batch_id(id);
  on.set_status(1);
  ASSERT_TRUE(srv_->BatchUpdateCollectTaskStatus(ctx, on).ok());
  EXPECT_EQ(Next(id), (Want{"2024-04-01 23:59:59 Mon"}));

  edit.clear_task_time();  // stored as null: no entries after the edit
  ASSERT_TRUE(srv_->UpdateCollectTask(ctx, edit).ok());
  EXPECT_TRUE(Next(id).empty());
  edit.add_task_time("08:00:00");
  ASSERT_TRUE(srv_->UpdateCollectTask(ctx, edit).ok());
  EXPECT_EQ(Next(id).size(), 1u);
  edit.set_status(2);
  ASSERT_TRUE(srv_->UpdateCollectTask(ctx, edit).ok());
  EXPECT_TRUE(Next(id).empty());

  edit.set_status(1);
  ASSERT_TRUE(srv_->UpdateCollectTask(ctx, edit).ok());
  ASSERT_EQ(Next(id).size(), 1u);
  collect_api::DeleteReq del;
  del.set_id(id);
  ASSERT_TRUE(srv_->DeleteCollectTask(ctx, del).ok());
  EXPECT_TRUE(Next(id).empty());
}

// A run whose source is missing, disabled or without file kinds stops before it touches the
// task: status and collection time stay.
TEST_P(CollectTaskUseCaseTest, RunsStopBeforeTheTaskOnAnUnusableSource) {
  // Harvested by an operator at a process that still renews its hold.
  const int64_t collecting = AddSource(3);
  Exec("UPDATE t_collect SET f_harvest_lease_until = ? WHERE f_id = ?",
       {util::NowUnix() + 3600, collecting});
  const struct {
    int64_t source;
    const char* log;
  } cases[] = {
      {424242, "采集资源点不存在: collectId:424242"},
      {AddSource(2), "采集状态不正确,请检查状态是否为启用中 collectId:"},
      {collecting, "采集状态不正确,请检查状态是否为启用中 collectId:"},
      {AddSource(1, "null"), "采集视频资源类型不正确，请检查采集配置 collectId:"},
      {AddSource(1, "[x"), "采集视频资源类型不正确，请检查采集配置 collectId:"},
  };
  Build();
  for (const auto& c : cases) {
    const int64_t task = AddTaskRow(1, 1, "", R"(["08:00:00"])", c.source);
    auto row = repo_->GetCollectTask(Ctx::Background(), {.id = task});
    ASSERT_TRUE(row.ok());
    uc_->TaskCollect(Ctx::Background(), *row);
    EXPECT_TRUE(Logged(c.log + (c.source == 424242 ? "" : std::to_string(c.source)))) << c.log;
    EXPECT_EQ(Int("SELECT f_status FROM t_collect_task WHERE f_id = ?", {task}), 1);
    EXPECT_EQ(Int("SELECT f_collect_time FROM t_collect_task WHERE f_id = ?", {task}), 0);
  }
}

// Two use cases on one database stand for two processes. Each task's source is disabled, so a
// run stops at once with a log line naming the source: the lines count the runs.
TEST_P(CollectTaskUseCaseTest, TwoProcessesRunAFiringOnceAndHeedTheOthersChanges) {
  const int64_t once_src = AddSource(2), off_src = AddSource(2), moved_src = AddSource(2),
                gone_src = AddSource(2);
  const int64_t once = AddTaskRow(1, 1, "", R"(["12:00:05"])", once_src);
  const int64_t off = AddTaskRow(1, 1, "", R"(["12:00:05"])", off_src);
  const int64_t moved = AddTaskRow(1, 1, "", R"(["12:00:05"])", moved_src);
  const int64_t gone = AddTaskRow(1, 1, "", R"(["12:00:05"])", gone_src);
  Build();
  const std::shared_ptr<CollectUseCase> other = Another();
  const Ctx ctx = Ctx::Background();
  // The other process switches one off, moves one to 13:00 and deletes one.
  ASSERT_FALSE(other->UpdateCollectTaskStatus(ctx, off, 2));
  Exec("UPDATE t_collect_task SET f_task_time = ? WHERE f_id = ?", {R"(["13:00:00"])", moved});
  ASSERT_FALSE(other->DeleteCollectTask(ctx, gone));
  ASSERT_EQ(Next(off), (Want{"2024-03-30 12:00:05 Sat"}));  // still registered here

  auto runs = [](int64_t source) {
    return lr::testing::OperationsLogCount("采集状态不正确,请检查状态是否为启用中 collectId:" +
                                           std::to_string(source));
  };
  clock_->Set(LocalTime(2024, 3, 30, 12, 0, 6));
  // Here the firings drop what the table no longer holds and follow the move.
  ASSERT_TRUE(lr::testing::WaitUntil([&] {
    return runs(once_src) >= 1 && Next(off).empty() && Next(gone).empty() &&
           Next(moved) == Want{"2024-03-30 13:00:00 Sat"};
  })) << runs(once_src);
  // The losing claimant ran nothing; give a second run the time to show.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(runs(once_src), 1);
  EXPECT_EQ(Next(once), (Want{"2024-03-31 12:00:05 Sun"}));
  EXPECT_EQ(runs(off_src), 0);
  EXPECT_EQ(runs(moved_src), 0);
  EXPECT_EQ(runs(gone_src), 0);
}

// What another process changed in the table is taken up by the resync; a task that was running
// elsewhere at start and has been stopped since is scheduled.
TEST_P(CollectTaskUseCaseTest, AResyncFollowsTheTableAsAnotherProcessLeftIt) {
  const int64_t moved = AddTaskRow(1, 1, "", R"(["08:00:00"])");
  const int64_t gone = AddTaskRow(1, 1, "", R"(["09:00:00"])");
  const int64_t enabled = AddTaskRow(2, 1, "", R"(["10:00:00"])");
  const int64_t disabled = AddTaskRow(1, 1, "", R"(["07:00:00"])");
  const int64_t stuck = AddTaskRow(3, 1, "", R"(["08:00:00"])");
  Exec("UPDATE t_collect_task SET f_harvest_lease_until = ? WHERE f_id = ?",
       {util::NowUnix() + 3600, stuck});
  Build();
  Exec("UPDATE t_collect_task SET f_task_time = ? WHERE f_id = ?", {R"(["13:00:00"])", moved});
  Exec("UPDATE t_collect_task SET f_deleted_at = 1 WHERE f_id = ?", {gone});
  Exec("UPDATE t_collect_task SET f_status = 1 WHERE f_id IN (?, ?)", {enabled, stuck});
  Exec("UPDATE t_collect_task SET f_status = 2 WHERE f_id = ?", {disabled});
  const int64_t added = AddTaskRow(1, 3, "1,15", R"(["23:59:59"])");
  const std::vector<std::string> before = Next(moved);

  uc_->SyncSchedule(Ctx::Background());
  EXPECT_EQ(before, (Want{"2024-03-31 08:00:00 Sun"}));
  EXPECT_EQ(Next(moved), (Want{"2024-03-30 13:00:00 Sat"}));
  EXPECT_TRUE(Next(gone).empty());
  EXPECT_EQ(Next(enabled), (Want{"2024-03-31 10:00:00 Sun"}));
  EXPECT_TRUE(Next(disabled).empty());
  EXPECT_EQ(Next(added), (Want{"2024-04-01 23:59:59 Mon"}));
  EXPECT_EQ(Next(stuck), (Want{"2024-03-31 08:00:00 Sun"}));
}

LR_ENGINE_SUITE(CollectTaskUseCaseTest);

}  // namespace
}  // namespace lr::biz
