// Two server processes on one PostgreSQL or MariaDB database behave as one server: a scheduled
// firing runs once, a task switched off at one process fires at neither, the platform sees one
// report stream that another process takes over when its sender dies, a station check code
// saved at one process signs the reports of the other, the harvests of a killed process are
// released by the survivor, and a task stopped after a start fires at its next time.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness/engine_server.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/token.h"
#include "tests/support/fake_platform/fake_platform.h"
#include "tests/support/fake_seed_site/fake_seed_site.h"
#include "tests/unit/support/test_engines.h"
#include "tests/unit/support/wait.h"

namespace lr::e2e {
namespace {

using lr::testing::FakePlatform;
using lr::testing::FakeSeedSite;
using lr::testing::kConnectPath;
using lr::testing::WaitUntil;

constexpr char kReported[] = "数据上报服务信息返回";
// A takeover comes at the survivor's next try for the lease, 20 seconds apart.
constexpr std::chrono::seconds kTakeoverLimit{60};

size_t Count(const std::string& text, const std::string& fragment) {
  size_t n = 0;
  for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) {
    ++n;
  }
  return n;
}

// The local time of day `ahead` seconds from now, as a task time.
std::string TimeAhead(int ahead) {
  const std::time_t t = std::time(nullptr) + ahead;
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
  return buf;
}

class SharedDatabaseTest : public ::testing::TestWithParam<db::Dialect> {
 protected:
  void SetUp() override {
    if (auto why = lr::testing::MissingEngine(GetParam()); !why.empty()) GTEST_SKIP() << why;
    database_ = std::make_unique<lr::testing::EngineDb>(GetParam());
    ASSERT_TRUE(database_->ok());
    cfg_ = OnEngineDb(*database_);
  }

  // The first start creates the tables, a later one finds them.
  ServerProcess& Start(size_t i) {
    servers_[i] = std::make_unique<ServerProcess>(ServerProcess::Start(dirs_[i], cfg_));
    if (!handle_) {
      handle_ = database_->Open();
      token_ = StoreOperatorToken(*handle_);  // valid on both servers
    }
    return *servers_[i];
  }
  HttpResponse Post(size_t i, const std::string& path, const std::string& body) {
    return servers_[i]->Post(path, body, {{"Content-Type", "application/json"}, Bearer(token_)});
  }
  static db::Value Num(const std::string& id) {
    return db::Value(static_cast<int64_t>(std::stoll(id)));
  }
  std::string Text(const std::string& sql, const std::vector<db::Value>& args = {}) {
    auto rs = handle_->Query(Ctx(), sql, args);
    EXPECT_TRUE(rs.ok()) << sql << ": " << rs.error().message();
    if (!rs.ok() || rs->rows.empty()) return "<none>";
    return ValueText(rs->rows[0][0]);
  }

  // A source over the seed site of the site made before; its id.
  std::string AddSource(size_t via, const std::string& name, const FakeSeedSite& seed) {
    auto made =
        Post(via, "/v1/collect/create",
             R"({"name":")" + name + R"(","resource_type":1,"content_type":1,"collect_addr":")" +
                 seed.Address() + R"(","video_resource_type":[3],"data_handing":1,"site_id":)" +
                 site_ + R"(,"status":1})");
    EXPECT_EQ(made.status, 200) << made.body;
    return Text("SELECT f_id FROM t_collect WHERE f_name = ?", {db::Value(name)});
  }
  // An enabled daily task over every film of the source; its id.
  std::string AddTask(size_t via, const std::string& name, const std::string& source,
                      const std::string& at) {
    auto made = Post(via, "/v1/collect/task/add",
                     R"({"task_name":")" + name + R"(","collect_id":)" + source +
                         R"(,"collect_scope":4,"task_rule":1,"task_time":[")" + at +
                         R"("],"content_distribute":1,"price_set":1,"status":1})");
    EXPECT_EQ(made.status, 200) << made.body;
    return Text("SELECT f_id FROM t_collect_task WHERE f_name = ?", {db::Value(name)});
  }

  std::unique_ptr<lr::testing::EngineDb> database_;
  ServerConfig cfg_;
  Workdir dirs_[2];
  std::unique_ptr<ServerProcess> servers_[2];
  std::shared_ptr<db::Handle> handle_;
  std::string token_, site_;
};

TEST_P(SharedDatabaseTest, ATaskStoredBeforeTheSecondStartRunsOnceAndASwitchedOffOneNowhere) {
  FakeSeedSite seed, off_seed;
  seed.SetFilms({{.id = "a", .name = "甲片", .lines = {{"L", "/a"}}},
                 {.id = "b", .name = "乙片", .lines = {{"L", "/b"}}},
                 {.id = "c", .name = "丙片", .lines = {{"L", "/c"}}}});
  off_seed.SetFilms({{.id = "d", .name = "丁片", .lines = {{"L", "/d"}}}});
  Start(0);
  ASSERT_EQ(Post(0, "/v1/site/add", R"({"site_name":"站","site_type":1,"site_status":1})").status,
            200);
  site_ = Text("SELECT f_id FROM t_site WHERE f_site_name = ?", {db::Value(std::string("站"))});
  const std::string source = AddSource(0, "源", seed);
  const std::string off_source = AddSource(0, "关源", off_seed);
  constexpr int kAhead = 15;
  const auto due = std::chrono::steady_clock::now() + std::chrono::seconds(kAhead);
  const std::string task = AddTask(0, "任务", source, TimeAhead(kAhead));
  const std::string off = AddTask(0, "关任务", off_source, TimeAhead(kAhead));

  // The second process registers both at its start; the first then switches one off.
  Start(1);
  ASSERT_LT(std::chrono::steady_clock::now(), due - std::chrono::seconds(3))
      << "the second server took too long to start";
  ASSERT_EQ(Post(0, "/v1/collect/task/status/update", R"({"id":)" + off + R"(,"status":2})").status,
            200);

  ASSERT_TRUE(WaitUntil(
      [&] {
        return Text("SELECT COUNT(*) FROM t_collect_log WHERE f_collect_id = ?", {Num(source)}) ==
                   "1" &&
               Text("SELECT f_status FROM t_collect_task WHERE f_id = ?", {Num(task)}) == "1";
      },
      std::chrono::seconds(kAhead + 60)));
  // A second run, had the other process made one, would be under way by now.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  // One run: the page at 0 and the one past the total.
  EXPECT_EQ(seed.CollectingRequests().size(), 2u);
  EXPECT_EQ(Text("SELECT COUNT(*) FROM t_collect_log"), "1");
  EXPECT_EQ(Text("SELECT COUNT(*) FROM t_video WHERE f_site_id = ?", {Num(site_)}), "3");
  EXPECT_TRUE(off_seed.CollectingRequests().empty());
  EXPECT_EQ(Text("SELECT f_status FROM t_collect_task WHERE f_id = ?", {Num(off)}), "2");
}

TEST_P(SharedDatabaseTest, OneReportStreamThatTheOtherProcessTakesOverWhenItsSenderDies) {
  FakePlatform platform;
  cfg_.srv_configure = platform.SrvConfigure({platform.Address()});
  ServerProcess& first = Start(0);
  ServerProcess& second = Start(1);
  // Start-up's report and the loop's first run come at once from the holder; a second sender
  // would have reported at its start too.
  ASSERT_TRUE(WaitUntil([&] { return Count(first.Stderr(), kReported) >= 2; }));
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_EQ(Count(second.Stderr(), kReported), 0u) << second.Stderr();
  EXPECT_EQ(platform.http().Requests("POST", kConnectPath).size(),
            Count(first.Stderr(), kReported));
  // Every process still answers the platform's routes.
  EXPECT_EQ(second.Get("/v1/common/access_token/get").status, 400);

  first.Signal(SIGKILL);
  ASSERT_TRUE(first.Wait().has_value());
  const size_t sent = platform.http().Requests("POST", kConnectPath).size();
  ASSERT_TRUE(WaitUntil([&] { return Count(second.Stderr(), kReported) >= 1; }, kTakeoverLimit));
  EXPECT_GT(platform.http().Requests("POST", kConnectPath).size(), sent);
}

TEST_P(SharedDatabaseTest, AStationCodeSavedAtOneProcessSignsTheOthersReports) {
  FakePlatform platform;
  cfg_.srv_configure = platform.SrvConfigure({platform.Address()});
  Start(0);
  Start(1);
  ASSERT_EQ(Post(1, "/v1/system/base/create", R"({"cms_code":"station-9"})").status, 200);
  // The first process sends the reports; its next one carries the code.
  ASSERT_TRUE(WaitUntil(
      [&] {
        for (const std::string& text : platform.OpenedSignatures(kConnectPath)) {
          if (text.find(R"("code":"station-9")") != std::string::npos) return true;
        }
        return false;
      },
      kTakeoverLimit));
  EXPECT_EQ(Count(servers_[1]->Stderr(), kReported), 0u);
}

// A process killed while its harvests keep a source and a task at 3: the survivor releases both
// once their holds lapse (a minute without renewal), each with a log row of the interrupted run,
// and the source takes a new harvest.
TEST_P(SharedDatabaseTest, TheSurvivorReleasesTheHarvestsOfAKilledProcess) {
  FakeSeedSite seed, task_seed;
  seed.SetFilms({{.id = "a", .name = "甲片", .lines = {{"L", "/a"}}}});
  seed.SetTotal(250);
  seed.HoldPageAt(100);
  task_seed.SetFilms({{.id = "b", .name = "乙片", .lines = {{"L", "/b"}}}});
  task_seed.HoldPageAt(0);
  ServerProcess& first = Start(0);
  ASSERT_EQ(Post(0, "/v1/site/add", R"({"site_name":"站","site_type":1,"site_status":1})").status,
            200);
  site_ = Text("SELECT f_id FROM t_site WHERE f_site_name = ?", {db::Value(std::string("站"))});
  const std::string source = AddSource(0, "源", seed);
  const std::string task_source = AddSource(0, "任务源", task_seed);
  const std::string task = AddTask(0, "任务", task_source, TimeAhead(4));
  // A loaded machine may answer the add after the time it set: the time is then set again,
  // further ahead.
  for (int ahead = 8; !task_seed.Http().WaitForRequests("GET", FakeSeedSite::kCollectingPath, 1,
                                                        std::chrono::seconds(ahead + 10));
       ahead *= 2) {
    ASSERT_LT(ahead, 64) << "the task never fired";
    ASSERT_EQ(Post(0, "/v1/collect/task/update",
                   R"({"id":)" + task + R"(,"task_name":"任务","collect_id":)" + task_source +
                       R"(,"collect_scope":4,"task_rule":1,"task_time":[")" + TimeAhead(ahead) +
                       R"("],"content_distribute":1,"price_set":1,"status":1})")
                  .status,
              200);
  }
  const std::string confirm =
      R"({"collect_id":)" + source + R"(,"time_type":0,"distribute_type":1,"price_set":1})";
  ASSERT_EQ(Post(0, "/v1/collect/confirm", confirm).status, 200);
  ASSERT_TRUE(seed.Http().WaitForRequests("GET", FakeSeedSite::kCollectingPath, 3));
  // Started while both runs are under way: it leaves runs whose holds are live alone.
  Start(1);
  first.Signal(SIGKILL);
  ASSERT_TRUE(first.Wait().has_value());
  seed.ReleasePages();
  task_seed.ReleasePages();
  EXPECT_EQ(Text("SELECT f_status FROM t_collect WHERE f_id = ?", {Num(source)}), "3");
  EXPECT_EQ(Text("SELECT f_status FROM t_collect_task WHERE f_id = ?", {Num(task)}), "3");

  const std::string interrupted =
      "SELECT COUNT(*) FROM t_collect_log l JOIN t_collect_detail d ON d.f_log_id = l.f_id "
      "WHERE l.f_collect_id = ? AND d.remark LIKE '采集中断%'";
  // The log row is written just after the release.
  ASSERT_TRUE(WaitUntil(
      [&] {
        return Text(interrupted, {Num(source)}) == "1" &&
               Text(interrupted, {Num(task_source)}) == "1";
      },
      std::chrono::seconds(180)));
  EXPECT_EQ(Text("SELECT f_status FROM t_collect WHERE f_id = ?", {Num(source)}), "1");
  EXPECT_EQ(Text("SELECT f_status FROM t_collect_task WHERE f_id = ?", {Num(task)}), "1");
  ASSERT_EQ(Post(1, "/v1/collect/confirm", confirm).status, 200);
  ASSERT_TRUE(WaitUntil(
      [&] {
        return Text("SELECT COUNT(*) FROM t_collect_log WHERE f_collect_id = ?", {Num(source)}) ==
               "2";
      },
      std::chrono::seconds(60)));
  EXPECT_EQ(Text(interrupted, {Num(source)}), "1");
}

// A task that a live process still holds at 3 when another starts gets no entries there; stopped
// through that process, its next time fires there without a restart.
TEST_P(SharedDatabaseTest, ATaskStoppedAfterTheStartFiresAtItsNextTime) {
  FakeSeedSite seed;
  Start(0);
  ASSERT_EQ(Post(0, "/v1/site/add", R"({"site_name":"站","site_type":1,"site_status":1})").status,
            200);
  site_ = Text("SELECT f_id FROM t_site WHERE f_site_name = ?", {db::Value(std::string("站"))});
  const std::string source = AddSource(0, "源", seed);
  const std::string task = AddTask(0, "任务", source, "00:00:00");
  servers_[0]->Stop();
  constexpr int kAhead = 20;
  const auto due = std::chrono::steady_clock::now() + std::chrono::seconds(kAhead);
  const auto held =
      handle_->Exec(Ctx(),
                    "UPDATE t_collect_task SET f_status = 3, f_harvest_holder = 'elsewhere', "
                    "f_harvest_lease_until = ?, f_task_time = ? WHERE f_id = ?",
                    {db::Value(static_cast<int64_t>(std::time(nullptr) + 3600)),
                     db::Value(R"([")" + TimeAhead(kAhead) + R"("])"), Num(task)});
  ASSERT_TRUE(held.ok()) << held.error().message();

  Start(0);
  EXPECT_EQ(Text("SELECT f_status FROM t_collect_task WHERE f_id = ?", {Num(task)}), "3");
  ASSERT_EQ(Post(0, "/v1/collect/task/stop", R"({"id":)" + task + "}").status, 200);
  ASSERT_LT(std::chrono::steady_clock::now(), due - std::chrono::seconds(2))
      << "the server took too long to start";
  ASSERT_TRUE(WaitUntil(
      [&] {
        return Text("SELECT COUNT(*) FROM t_collect_log WHERE f_collect_id = ?", {Num(source)}) ==
               "1";
      },
      std::chrono::seconds(kAhead + 60)));
  EXPECT_EQ(seed.CollectingRequests().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Engines, SharedDatabaseTest,
                         ::testing::ValuesIn(lr::testing::ServerEngines()),
                         lr::testing::EngineNamer());

}  // namespace
}  // namespace lr::e2e
