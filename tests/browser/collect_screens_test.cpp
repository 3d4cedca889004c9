#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/browser/browser_case.h"
#include "tests/browser/seed_films.h"
#include "tests/e2e/harness/main_db.h"
#include "tests/e2e/harness/token.h"
#include "tests/support/fake_seed_site/fake_seed_site.h"

namespace lr::browser {
namespace {

using lr::testing::FakeSeedSite;

// A seed site on loopback with two action films and one series, and a site with one category.
class CollectScreensTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    OfferActionFilmsAndASeries(seed_);
    Post("/v1/site/add", R"({"site_name":"主站","site_type":1,"site_status":1})");
    site_ = e2e::MainDbText(dir_, "SELECT f_id FROM t_site WHERE f_site_name = '主站'");
    Post("/v1/video/categ/add",
         R"({"categ_name":"动作片","categ_status":1,"site_id":)" + site_ + "}");
    categ_ = e2e::MainDbText(dir_, "SELECT f_id FROM t_categ WHERE f_name = '动作片'");
  }

  void Post(const std::string& path, const std::string& body) {
    auto res =
        server_->Post(path, body, {{"Content-Type", "application/json"}, e2e::Bearer(token_)});
    ASSERT_EQ(res.status, 200) << path << ": " << res.body;
  }

  FakeSeedSite seed_;
  std::string site_, categ_;
};

// A source added against the seed site, its film category bound, a harvest run from the screen
// with only bound films taken: the bound films become videos of the site in that category, the
// series is recorded as refused, and the seed-site browse asks for one category's films. Then a
// task scheduled a few seconds ahead through the schedule fields fires: the seed site is asked
// again and the task shows its run.
TEST_F(CollectScreensTest, OperatorHarvestsFromASeedSiteAndSchedulesATask) {
  seed_.HoldPageAt(100);  // until the case has read the run's progress and lets it go
  RunCase("collect_screens", {{"LR_SEED_ADDR", seed_.Address()}});
  EXPECT_EQ(e2e::MainDbText(
                dir_,
                "SELECT group_concat(f_name, '|') FROM (SELECT f_name FROM t_video "
                "WHERE f_site_id = ? AND f_categ_id = ? AND f_deleted_at = 0 ORDER BY f_name)",
                {std::stoll(site_), std::stoll(categ_)}),
            "孤城夜行|疾风追击");
  // The series of the first run was refused for its unbound category (the task's run, which
  // takes every film, adds it later).
  EXPECT_EQ(e2e::MainDbText(dir_,
                            "SELECT status || ' ' || remark FROM t_collect_detail WHERE "
                            "f_resource_name = '长街旧事' ORDER BY f_id LIMIT 1"),
            "2 分类未绑定");
  EXPECT_EQ(e2e::MainDbText(dir_,
                            "SELECT f_success || '/' || f_failed FROM t_collect_log ORDER BY "
                            "f_created_at, f_id LIMIT 1"),
            "2/1");
  bool asked_category = false;
  for (const auto& r : seed_.CollectingRequests()) {
    asked_category |= FakeSeedSite::QueryValue(r.Query(), "film_category") == "电视剧";
  }
  EXPECT_TRUE(asked_category) << "the browse asked the seed site for one category's films";

  EXPECT_NE(e2e::MainDbText(dir_,
                            "SELECT f_collect_time FROM t_collect_task WHERE f_name = "
                            "'每日更新'"),
            "0");
  EXPECT_EQ(e2e::MainDbText(dir_,
                            "SELECT f_task_rule || ' ' || f_task_date FROM t_collect_task "
                            "WHERE f_name = '每日更新'"),
            "2 1,2,3,4,5,6,7");
  // Free, as every task the form makes: mode 1 without coins.
  const std::string tasks =
      server_->Get("/v1/collect/task/list?task_name=每日更新", {e2e::Bearer(token_)}).body;
  EXPECT_NE(tasks.find(R"("price_set":1,"coin_set":[])"), std::string::npos) << tasks;
  // The run of the task ends with the source released.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (e2e::MainDbText(dir_, "SELECT count(*) FROM t_collect_log") != "2" &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(e2e::MainDbText(dir_, "SELECT count(*) FROM t_collect_log"), "2");
  EXPECT_EQ(e2e::MainDbText(dir_, "SELECT f_status FROM t_collect WHERE f_name = '测试种源'"), "1");
}

// A manual run of a task shows as its last run, before and after a reload; the form says why the
// priced modes are closed for a task.
TEST_F(CollectScreensTest, OperatorRunsATaskByHandAndReadsItsLastRun) {
  Post("/v1/collect/create",
       R"({"name":"夜间种源","resource_type":1,"content_type":1,"collect_addr":")" +
           seed_.Address() +
           R"(","seed_key":"0123456789abcdef","video_resource_type":["m3u8"],"data_handing":1,)"
           R"("site_id":)" +
           site_ + R"(,"status":1})");
  const std::string source =
      e2e::MainDbText(dir_, "SELECT f_id FROM t_collect WHERE f_name = '夜间种源'");
  // Disabled, so that no scheduled run stamps it.
  Post("/v1/collect/task/add", R"({"task_name":"夜间更新","collect_id":)" + source +
                                   R"(,"collect_scope":1,"task_rule":1,"task_time":["03:00:00"],)"
                                   R"("content_distribute":1,"price_set":1,"status":2})");
  RunCase("collect_feedback", {{"LR_SEED_ADDR", seed_.Address()}});
}

}  // namespace
}  // namespace lr::browser
