// kill -9 of the server while a harvest keeps a collection task or a source at 3 (the seed site
// holds a list page): after a restart the run is released with a log row that tells of the
// interruption, the task's next time fires and a new harvest of the source is accepted.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/harness/main_db.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/token.h"
#include "tests/support/fake_seed_site/fake_seed_site.h"
#include "tests/unit/support/wait.h"

namespace lr::e2e {
namespace {

using lr::testing::FakeSeedSite;
using lr::testing::WaitUntil;

constexpr const char* kInterrupted = "采集中断：执行采集的进程已退出，本次采集未完成";
constexpr int64_t kSource = 1000000001;

std::string TimeOfDay(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
  return buf;
}

class CrashScheduleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    site_.SetFilms({{.id = "f1",
                     .name = "片一",
                     .category = "电影",
                     .update_time = "1700000000",
                     .lines = {{"L", "p1"}}}});
    site_.SetTotal(250);
    Start();
    MainDbRows(dir_,
               "INSERT INTO t_collect (f_id, f_name, f_resource_type, f_video_resource_type, "
               "f_content_type, f_collect_addr, f_seed_key, f_data_handing, f_interface_type, "
               "f_site_id, f_site_name, f_status, f_order, f_created_at, f_updated_at, "
               "f_deleted_at) VALUES (?, '源', 1, '[2]', 1, ?, '', 1, 2, 1, 'site', 1, 1, 1, 1, 0)",
               {kSource, site_.Address()});
  }

  void Start() {
    server_ = std::make_unique<ServerProcess>(ServerProcess::Start(dir_));
    token_ = MakeOperatorToken(dir_);
  }
  void Kill() {
    server_->Signal(SIGKILL);
    ASSERT_TRUE(server_->Wait().has_value());
    server_.reset();
  }

  HttpResponse Post(const std::string& path, const std::string& body) const {
    return server_->Post(path, body, {{"Content-Type", "application/json"}, Bearer(token_)});
  }
  int64_t Int(const std::string& sql, std::vector<SqlArg> args = {}) const {
    return std::stoll(MainDbText(dir_, sql, std::move(args)));
  }
  int64_t Runs() const {
    return Int("SELECT COUNT(*) FROM t_collect_log WHERE f_collect_id = ?", {kSource});
  }
  int64_t InterruptedRuns() const {
    return Int(
        "SELECT COUNT(*) FROM t_collect_log l JOIN t_collect_detail d ON d.f_log_id = l.f_id "
        "WHERE l.f_collect_id = ? AND d.status = 2 AND d.remark = ?",
        {kSource, std::string(kInterrupted)});
  }

  FakeSeedSite site_;
  Workdir dir_;
  std::unique_ptr<ServerProcess> server_;
  std::string token_;
};

TEST_F(CrashScheduleTest, AKilledScheduledRunIsReleasedAndTheNextTimeFires) {
  site_.HoldPageAt(0);
  const auto added = Post("/v1/collect/task/add",
                          R"({"task_name":"每日","collect_id":)" + std::to_string(kSource) +
                              R"(,"collect_scope":4,"task_rule":1,"task_time":[")" +
                              TimeOfDay(std::time(nullptr) + 3) +
                              R"("],"content_distribute":1,"price_set":1,"status":1})");
  ASSERT_EQ(added.status, 200) << added.body;
  const int64_t task = Int("SELECT f_id FROM t_collect_task WHERE f_name = '每日'");
  ASSERT_TRUE(site_.Http().WaitForRequests("GET", FakeSeedSite::kCollectingPath, 1,
                                           std::chrono::seconds(60)));
  ASSERT_EQ(Int("SELECT f_status FROM t_collect_task WHERE f_id = ?", {task}), 3);
  Kill();
  ASSERT_EQ(Int("SELECT f_status FROM t_collect_task WHERE f_id = ?", {task}), 3);
  site_.ReleasePages();

  // The task's next time comes a few seconds after the start; a start that ends after it (a
  // loaded machine) is made once more with the time further ahead.
  for (int ahead = 4;; ahead *= 2) {
    const std::time_t soon = std::time(nullptr) + ahead;
    MainDbRows(dir_, "UPDATE t_collect_task SET f_task_time = ? WHERE f_id = ?",
               {R"([")" + TimeOfDay(soon) + R"("])", task});
    Start();
    if (std::time(nullptr) < soon) break;
    ASSERT_LT(ahead, 64) << "the server took longer than " << ahead << " s to start";
    server_->Stop();
    server_.reset();
  }
  EXPECT_EQ(InterruptedRuns(), 1);
  // The next time's run ends with its own log row and the task back at 1.
  ASSERT_TRUE(WaitUntil([&] { return Runs() == 2; }, std::chrono::seconds(60)));
  ASSERT_TRUE(WaitUntil(
      [&] { return Int("SELECT f_status FROM t_collect_task WHERE f_id = ?", {task}) == 1; }));
  EXPECT_EQ(InterruptedRuns(), 1);
  EXPECT_EQ(site_.CollectingRequests().size(), 5u);  // the killed run's page, then 0 to 300
}

TEST_F(CrashScheduleTest, AKilledManualHarvestIsReleasedAndANewConfirmIsAccepted) {
  site_.HoldPageAt(100);
  const std::string confirm = R"({"collect_id":)" + std::to_string(kSource) +
                              R"(,"time_type":0,"distribute_type":1,"price_set":1})";
  const auto go = Post("/v1/collect/confirm", confirm);
  ASSERT_EQ(go.status, 200) << go.body;
  // The probe, the page at 0, and the page at 100 that the seed site holds.
  ASSERT_TRUE(site_.Http().WaitForRequests("GET", FakeSeedSite::kCollectingPath, 3));
  ASSERT_EQ(Int("SELECT f_status FROM t_collect WHERE f_id = ?", {kSource}), 3);
  Kill();
  ASSERT_EQ(Int("SELECT f_status FROM t_collect WHERE f_id = ?", {kSource}), 3);
  site_.ReleasePages();

  Start();
  EXPECT_EQ(Int("SELECT f_status FROM t_collect WHERE f_id = ?", {kSource}), 1);
  EXPECT_EQ(InterruptedRuns(), 1);
  EXPECT_EQ(Runs(), 1);
  const auto again = Post("/v1/collect/confirm", confirm);
  ASSERT_EQ(again.status, 200) << again.body;
  ASSERT_TRUE(WaitUntil([&] { return Runs() == 2; }, std::chrono::seconds(60)));
  ASSERT_TRUE(WaitUntil(
      [&] { return Int("SELECT f_status FROM t_collect WHERE f_id = ?", {kSource}) == 1; }));
  EXPECT_EQ(InterruptedRuns(), 1);
}

// A database of a version that kept no holds: start-up adds the columns, and a source it left at 3
// is released like any other.
TEST_F(CrashScheduleTest, ADatabaseWithoutHoldColumnsGetsThemAndItsRunsReleased) {
  server_->Stop();
  server_.reset();
  for (const char* table : {"t_collect", "t_collect_task"}) {
    for (const char* column : {"f_harvest_holder", "f_harvest_lease_until"}) {
      MainDbRows(dir_, std::string("ALTER TABLE ") + table + " DROP COLUMN " + column);
    }
  }
  MainDbRows(dir_, "UPDATE t_collect SET f_status = 3 WHERE f_id = ?", {kSource});

  Start();
  for (const char* table : {"t_collect", "t_collect_task"}) {
    EXPECT_EQ(Int(std::string("SELECT COUNT(*) FROM pragma_table_info('") + table +
                  "') WHERE name IN ('f_harvest_holder', 'f_harvest_lease_until')"),
              2)
        << table;
  }
  EXPECT_EQ(Int("SELECT f_status FROM t_collect WHERE f_id = ?", {kSource}), 1);
  EXPECT_EQ(InterruptedRuns(), 1);
}

}  // namespace
}  // namespace lr::e2e
