// Collection tasks through the real binary: the rows the task routes store and the refusals they
// answer, and scheduled runs against a seed site on 127.0.0.1 fired in host local time.
#include <google/protobuf/util/json_util.h>
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lumenreel/v1/collect/collect.pb.h"
#include "tests/e2e/harness/main_db.h"
#include "tests/e2e/harness/reply_text.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/token.h"
#include "tests/support/fake_seed_site/fake_seed_site.h"
#include "tests/unit/support/wait.h"

namespace lr::e2e {
namespace {

namespace collect_pb = ::api::duvevi_vovi::v1::collect;
using lr::testing::FakeSeedSite;
using lr::testing::Reply;
using lr::testing::WaitUntil;
using Headers = std::vector<std::pair<std::string, std::string>>;

// The local time of day of t, as a task time.
std::string TimeOfDay(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
  return buf;
}

// The local time of day `ahead` seconds from now, as a task time.
std::string TimeAhead(int ahead) {
  return TimeOfDay(std::time(nullptr) + ahead);
}

class CollectTaskTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }

  void Start() {
    server_ = std::make_unique<ServerProcess>(ServerProcess::Start(dir_));
    token_ = MakeOperatorToken(dir_);
  }
  void Restart() {
    server_->Stop();
    server_.reset();
    Start();
  }
  // One film on the site, under a listing that claims 250.
  static void OneFilmOf250(FakeSeedSite& site) {
    site.SetFilms({{.id = "f1",
                    .name = "片一",
                    .category = "电影",
                    .update_time = "1700000000",
                    .lines = {{"L", "p1"}}}});
    site.SetTotal(250);
  }

  Headers Auth() const { return {{"Content-Type", "application/json"}, Bearer(token_)}; }
  HttpResponse Post(const std::string& path, const std::string& body) const {
    return server_->Post(path, body, Auth());
  }
  HttpResponse Get(const std::string& path) const { return server_->Get(path, {Bearer(token_)}); }

  // A source row of the given status whose seed site is addr, asking for mp4 files.
  int64_t AddSource(const std::string& name, const std::string& addr, int status = 1) {
    const int64_t id = next_source_++;
    MainDbRows(dir_,
               "INSERT INTO t_collect (f_id, f_name, f_resource_type, f_video_resource_type, "
               "f_content_type, f_collect_addr, f_seed_key, f_data_handing, f_interface_type, "
               "f_site_id, f_site_name, f_status, f_order, f_created_at, f_updated_at, "
               "f_deleted_at) VALUES (?, ?, 1, '[2]', 1, ?, '', 1, 2, 1, 'site', ?, 1, 1, 1, 0)",
               {id, name, addr, int64_t{status}});
    return id;
  }

  // Adds a daily task over the source through the route; its id.
  std::string AddTask(const std::string& name, int64_t source, const std::string& times,
                      int status = 1, int rule = 1, const std::string& date = "") {
    const auto res = Post(
        "/v1/collect/task/add",
        R"({"task_name":")" + name + R"(","collect_id":)" + std::to_string(source) +
            R"(,"collect_scope":4,"task_rule":)" + std::to_string(rule) + R"(,"collect_date":")" +
            date + R"(","task_time":)" + times +
            R"(,"content_distribute":1,"price_set":1,"status":)" + std::to_string(status) + "}");
    EXPECT_EQ(res.status, 200) << res.body;
    return TaskColumn(name, "f_id");
  }

  std::string TaskColumn(const std::string& name, const std::string& column) const {
    return MainDbText(
        dir_, "SELECT " + column + " FROM t_collect_task WHERE f_name = ? AND f_deleted_at = 0",
        {name});
  }

  std::optional<collect_pb::CollectTask> GetTask(const std::string& id) const {
    const auto res = Get("/v1/collect/task/get?id=" + id);
    if (res.status != 200) return std::nullopt;
    collect_pb::GetCollectTaskResp resp;
    if (!google::protobuf::util::JsonStringToMessage(res.body, &resp).ok()) return std::nullopt;
    return resp.task();
  }
  int TaskStatus(const std::string& id) const {
    const auto t = GetTask(id);
    return t ? t->status() : -1;
  }

  int64_t LogRows(int64_t source) const {
    return std::stoll(
        MainDbText(dir_, "SELECT COUNT(*) FROM t_collect_log WHERE f_collect_id = ?", {source}));
  }

  Workdir dir_;
  std::unique_ptr<ServerProcess> server_;
  std::string token_;
  int64_t next_source_ = 1000000001;
};

std::vector<std::string> Offsets(const FakeSeedSite& site) {
  std::vector<std::string> out;
  for (const auto& r : site.CollectingRequests()) {
    out.push_back(FakeSeedSite::QueryValue(r.Query(), "offset").value_or("-") + "/" +
                  FakeSeedSite::QueryValue(r.Query(), "limit").value_or("-"));
  }
  return out;
}

TEST_F(CollectTaskTest, TaskRowsAsTheRoutesStoreThem) {
  const int64_t source = AddSource("源", "http://127.0.0.1:9");
  const std::string a = AddTask("无时间", source, "[]", 2);
  EXPECT_EQ(TaskColumn("无时间", "f_task_time"), R"(["00:00:00"])");
  EXPECT_EQ(TaskColumn("无时间", "f_price"), "null");
  EXPECT_EQ(TaskColumn("无时间", "f_collect_name"), "源");

  // An edit without times stores null; a zero order and an empty date list keep theirs.
  MainDbRows(dir_, "UPDATE t_collect_task SET f_order = 7, f_task_date = '1,3' WHERE f_id = ?",
             {std::stoll(a)});
  auto edit =
      Post("/v1/collect/task/update",
           R"({"id":)" + a + R"(,"task_name":"无时间","collect_id":)" + std::to_string(source) +
               R"(,"collect_scope":2,"task_rule":2,"task_time":[],"coin_set":[5,8],)"
               R"("content_distribute":2,"price_set":3,"status":2})");
  ASSERT_EQ(edit.status, 200) << edit.body;
  EXPECT_EQ(TaskColumn("无时间", "f_task_time"), "null");
  EXPECT_EQ(TaskColumn("无时间", "f_price"), "[5,8]");
  EXPECT_EQ(TaskColumn("无时间", "f_order"), "7");
  EXPECT_EQ(TaskColumn("无时间", "f_task_date"), "1,3");

  const auto got = GetTask(a);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->task_time_size(), 0);
  ASSERT_EQ(got->coin_set_size(), 2);
  EXPECT_EQ(got->coin_set(1), 8);
  EXPECT_EQ(got->collect_scope(), 2);
  EXPECT_EQ(got->collect_date(), "1,3");
  const auto raw = Get("/v1/collect/task/get?id=" + a);
  EXPECT_NE(raw.body.find(R"("next_collect_time":"0")"), std::string::npos) << raw.body;

  // A batch delete stops at the missing second id: the first is gone, the third stays.
  const std::string b = AddTask("乙", source, R"(["08:00:00"])", 2);
  const std::string c = AddTask("丙", source, R"(["09:00:00"])", 2);
  auto del = Post("/v1/collect/task/delete_batch", R"({"ids":[)" + b + ",42," + c + "]}");
  EXPECT_EQ(Outcome(del), "400 REQUEST_PARAMETER_ERROR 删除采集任务id:42 不存在");
  EXPECT_EQ(TaskColumn("乙", "f_id"), "<none>");
  EXPECT_EQ(TaskColumn("丙", "f_id"), c);

  const auto list = Get("/v1/collect/task/list");
  ASSERT_EQ(list.status, 200) << list.body;
  collect_pb::TaskListRes page;
  ASSERT_TRUE(google::protobuf::util::JsonStringToMessage(list.body, &page).ok());
  EXPECT_EQ(page.total(), 2);
  size_t zeros = 0;
  for (size_t at = list.body.find(R"("next_collect_time":"0")"); at != std::string::npos;
       at = list.body.find(R"("next_collect_time":"0")", at + 1)) {
    ++zeros;
  }
  EXPECT_EQ(zeros, 2u) << list.body;
}

TEST_F(CollectTaskTest, RefusalsCarryTheirTexts) {
  const int64_t source = AddSource("源", "http://127.0.0.1:9");
  const std::string a = AddTask("甲", source, R"(["08:00:00"])", 2);
  const std::string b = AddTask("乙", source, R"(["08:00:00"])", 2);
  const std::string running = AddTask("采集中", source, R"(["08:00:00"])", 2);
  MainDbRows(dir_, "UPDATE t_collect_task SET f_status = 3 WHERE f_id = ?", {std::stoll(running)});
  const std::string src = std::to_string(source);
  auto task_body = [&](const std::string& id, const std::string& name, const std::string& from) {
    return R"({"id":)" + id + R"(,"task_name":")" + name + R"(","collect_id":)" + from +
           R"(,"collect_scope":1,"task_rule":1,"task_time":["08:00:00"],)"
           R"("content_distribute":1,"price_set":1,"status":2})";
  };
  const struct {
    const char* path;
    std::string body;
    std::string want;
  } cases[] = {
      {"/v1/collect/task/add", task_body("0", "甲", src),
       "400 REQUEST_PARAMETER_ERROR 采集任务名称已存在"},
      {"/v1/collect/task/add", task_body("0", "新", "77"),
       "400 REQUEST_PARAMETER_ERROR 采集资源点不存在"},
      {"/v1/collect/task/update", task_body("99", "甲", src),
       "400 REQUEST_PARAMETER_ERROR 采集任务不存在"},
      {"/v1/collect/task/update", task_body(b, "甲", src),
       "400 REQUEST_PARAMETER_ERROR 采集任务名字已存在"},
      {"/v1/collect/task/update", task_body(b, "乙", src), "200"},  // its own name
      {"/v1/collect/task/update", task_body(b, "乙", "77"),
       "400 REQUEST_PARAMETER_ERROR 采集资源点不存在"},
      {"/v1/collect/task/update", task_body(running, "采集中", src),
       "400 REQUEST_PARAMETER_ERROR 采集中的任务，不能编辑"},
      {"/v1/collect/task/delete", R"({"id":99})", "400 REQUEST_PARAMETER_ERROR 删除采集任务不存在"},
      {"/v1/collect/task/delete", R"({"id":)" + running + "}",
       "400 REQUEST_PARAMETER_ERROR 采集中的任务，不能删除"},
      {"/v1/collect/task/delete_batch", R"({"ids":[)" + running + "]}",
       "400 REQUEST_PARAMETER_ERROR 采集任务id:" + running + "正在采集中，不能删除"},
      {"/v1/collect/task/status/update", R"({"id":99,"status":1})",
       "400 REQUEST_PARAMETER_ERROR 采集任务不存在"},
      {"/v1/collect/task/status/update", R"({"id":)" + running + R"(,"status":1})",
       "400 REQUEST_PARAMETER_ERROR 采集中的任务，不能更改状态"},
      {"/v1/collect/task/status/batch_update", R"({"batch_id":[)" + a + R"(,99],"status":2})",
       "400 REQUEST_PARAMETER_ERROR 采集任务id:99 不存在"},
      {"/v1/collect/task/status/batch_update", R"({"batch_id":[)" + running + R"(],"status":2})",
       "400 REQUEST_PARAMETER_ERROR 采集任务id:" + running + "正在采集中，不能更改状态"},
      {"/v1/collect/task/stop", R"({"id":)" + a + "}",
       "500 SYSTEM_ERROR 该采集资任务不在采集中，不支持停止操作"},
      {"/v1/collect/task/stop", R"({"id":99})", "404 RESOURCE_NOT_FOUND 资源为未找到"},
      {"/v1/collect/task/stop", R"({"id":)" + running + "}", "200"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Outcome(Post(c.path, c.body)), c.want) << c.path << " " << c.body;
  }
  EXPECT_EQ(TaskStatus(running), 1);  // the stop set it back
  EXPECT_EQ(Outcome(Get("/v1/collect/task/get?id=99")), "404 RESOURCE_NOT_FOUND 采集任务不存在");
  EXPECT_EQ(GetTask("0")->id(), std::stoll(a));  // id 0: the live task with the lowest id
}

TEST_F(CollectTaskTest, ADailyTaskPagesTheSeedSiteAndEndsAtEnabled) {
  FakeSeedSite site;
  OneFilmOf250(site);
  // The last page waits, so the run can be seen under way.
  site.FailPageAt(300, Reply(200, R"({"total":250,"file_list":[]})").Held());
  const int64_t source = AddSource("每日源", site.Address());
  const std::string id = AddTask("每日", source, R"([")" + TimeAhead(3) + R"("])");

  ASSERT_TRUE(site.Http().WaitForRequests("GET", FakeSeedSite::kCollectingPath, 4));
  EXPECT_EQ(TaskStatus(id), 3);
  site.Http().Release();
  ASSERT_TRUE(WaitUntil([&] { return TaskStatus(id) == 1; }));
  EXPECT_EQ(Offsets(site), (std::vector<std::string>{"0/100", "100/100", "200/100", "300/100"}));
  EXPECT_EQ(LogRows(source), 1);
  EXPECT_NE(TaskColumn("每日", "f_collect_time"), "0");
}

TEST_F(CollectTaskTest, AFailingPageEndsTheRunWithTheTaskEnabled) {
  FakeSeedSite site;
  OneFilmOf250(site);
  site.FailPageAt(100, {500, "down"});
  const int64_t source = AddSource("失败源", site.Address());
  const std::string id = AddTask("失败", source, R"([")" + TimeAhead(3) + R"("])");

  ASSERT_TRUE(WaitUntil([&] { return LogRows(source) == 1; }));
  ASSERT_TRUE(WaitUntil([&] { return TaskStatus(id) == 1; }));
  EXPECT_EQ(Offsets(site), (std::vector<std::string>{"0/100", "100/100"}));
  EXPECT_NE(TaskColumn("失败", "f_collect_time"), "0");
}

// A stop signal during a run ends it early: the process exits cleanly and the run still writes
// its log row and sets its task back to 1.
TEST_F(CollectTaskTest, AStopDuringARunEndsItAndLeavesTheTaskEnabled) {
  FakeSeedSite site;
  OneFilmOf250(site);
  site.FailPageAt(100, Reply(200, R"({"total":250,"file_list":[]})").Held());
  const int64_t source = AddSource("停止源", site.Address());
  const std::string id = AddTask("停止", source, R"([")" + TimeAhead(3) + R"("])");
  ASSERT_TRUE(site.Http().WaitForRequests("GET", FakeSeedSite::kCollectingPath, 2));
  ASSERT_EQ(TaskStatus(id), 3);

  EXPECT_EQ(server_->Stop(), 0);
  server_.reset();
  EXPECT_EQ(TaskColumn("停止", "f_status"), "1");
  EXPECT_EQ(LogRows(source), 1);
  EXPECT_EQ(site.CollectingRequests().size(), 2u);
}

TEST_F(CollectTaskTest, ADisabledSourceStopsTheRunBeforeItTouchesTheTask) {
  FakeSeedSite site;
  const int64_t source = AddSource("停用源", site.Address(), 2);
  const std::string id = AddTask("停用", source, R"([")" + TimeAhead(3) + R"("])");
  const std::string line =
      "采集状态不正确,请检查状态是否为启用中 collectId:" + std::to_string(source);
  ASSERT_TRUE(WaitUntil([&] { return server_->Stdout().find(line) != std::string::npos; }));
  EXPECT_TRUE(site.CollectingRequests().empty());
  EXPECT_EQ(TaskStatus(id), 1);
  EXPECT_EQ(TaskColumn("停用", "f_collect_time"), "0");
}

TEST_F(CollectTaskTest, ATaskSwitchedOffByTheStatusRouteNoLongerFires) {
  FakeSeedSite off_site, marker_site;
  const int64_t off_source = AddSource("关源", off_site.Address());
  const int64_t marker_source = AddSource("标源", marker_site.Address());
  const std::string off = AddTask("关", off_source, R"([")" + TimeAhead(3) + R"("])");
  AddTask("标", marker_source, R"([")" + TimeAhead(5) + R"("])");
  ASSERT_EQ(Post("/v1/collect/task/status/update", R"({"id":)" + off + R"(,"status":2})").status,
            200);

  // The later task's run has ended, so the earlier one would have run by then.
  ASSERT_TRUE(WaitUntil([&] { return LogRows(marker_source) == 1; }));
  EXPECT_TRUE(off_site.CollectingRequests().empty());
  EXPECT_EQ(LogRows(off_source), 0);
  EXPECT_EQ(TaskStatus(off), 2);
}

// A task left at 3 by the process before is released at start (one process alone on SQLite: no
// run of it is under way) and fires like the enabled one; a disabled one does not.
TEST_F(CollectTaskTest, AfterARestartEnabledAndReleasedTasksFire) {
  FakeSeedSite on_site, off_site, running_site;
  const int64_t on_source = AddSource("开源", on_site.Address());
  const int64_t off_source = AddSource("关源", off_site.Address());
  const int64_t running_source = AddSource("中源", running_site.Address());
  const std::string on = AddTask("开", on_source, R"(["00:00:00"])", 1);
  const std::string off = AddTask("关", off_source, R"(["00:00:00"])", 2);
  const std::string running = AddTask("中", running_source, R"(["00:00:00"])", 1);

  // Every task's time comes a few seconds after the start, the enabled one's last. The times are
  // scheduled while the server starts, before it listens: a start that ends after the first of
  // them (a loaded machine) is made once more with times further ahead.
  for (int ahead = 4;; ahead *= 2) {
    server_->Stop();
    server_.reset();
    MainDbRows(dir_, "UPDATE t_collect_task SET f_status = 3 WHERE f_id = ?",
               {std::stoll(running)});
    const std::time_t soon = std::time(nullptr) + ahead;
    MainDbRows(dir_, "UPDATE t_collect_task SET f_task_time = ? WHERE f_id IN (?, ?)",
               {R"([")" + TimeOfDay(soon) + R"("])", std::stoll(off), std::stoll(running)});
    MainDbRows(dir_, "UPDATE t_collect_task SET f_task_time = ? WHERE f_id = ?",
               {R"([")" + TimeOfDay(soon + 2) + R"("])", std::stoll(on)});
    Start();
    if (std::time(nullptr) < soon) break;
    ASSERT_LT(ahead, 64) << "the server took longer than " << ahead << " s to start";
  }
  const int64_t runs_before = LogRows(on_source);  // a run of a start that came too late
  // The release's row, and any run of a start that came too late.
  const int64_t running_before = LogRows(running_source);
  EXPECT_GE(running_before, 1);
  EXPECT_EQ(TaskStatus(running), 1);

  ASSERT_TRUE(
      WaitUntil([&] { return LogRows(on_source) == runs_before + 1; }, std::chrono::seconds(60)));
  ASSERT_TRUE(WaitUntil([&] { return LogRows(running_source) == running_before + 1; }));
  EXPECT_TRUE(off_site.CollectingRequests().empty());
  EXPECT_FALSE(running_site.CollectingRequests().empty());
  EXPECT_EQ(LogRows(off_source), 0);
  EXPECT_TRUE(WaitUntil([&] { return TaskStatus(running) == 1; }));
}

}  // namespace
}  // namespace lr::e2e
