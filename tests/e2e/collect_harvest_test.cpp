// Harvests through the real binary against a seed site on loopback: an operator's harvest runs
// after the reply and ends with its log row and the source enabled, and a stop of the process
// during a run waits for the run to release its source before the database closes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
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
using lr::testing::RecordedRequest;
using lr::testing::Reply;
using lr::testing::SeedFilm;
using lr::testing::WaitUntil;

// A run of two films takes well under a second; the bound is for a loaded machine.
constexpr std::chrono::seconds kRunLimit{60};

class CollectHarvestE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<ServerProcess>(ServerProcess::Start(dir_));
    token_ = MakeOperatorToken(dir_);
    ASSERT_EQ(Post("/v1/site/add", R"({"site_name":"站","site_type":1,"site_status":1})").status,
              200);
    site_ = MainDbText(dir_, "SELECT f_id FROM t_site WHERE f_site_name = '站'");
    auto made = Post("/v1/collect/create",
                     R"({"name":"源","resource_type":1,"content_type":1,"collect_addr":")" +
                         seed_.Address() +
                         R"(","seed_key":"0123456789abcdef","video_resource_type":[3],)"
                         R"("data_handing":1,"site_id":)" +
                         site_ + R"(,"status":1})");
    ASSERT_EQ(made.status, 200) << made.body;
    source_ = MainDbText(dir_, "SELECT f_id FROM t_collect WHERE f_name = '源'");
  }

  HttpResponse Post(const std::string& path, const std::string& body) {
    return server_->Post(path, body, {{"Content-Type", "application/json"}, Bearer(token_)});
  }
  std::string SourceStatus() {
    return MainDbText(dir_, "SELECT f_status FROM t_collect WHERE f_id = ?", {std::stoll(source_)});
  }
  std::string Confirm() {
    return R"({"collect_id":)" + source_ + R"(,"distribute_type":1,"price_set":1,"coin_set":[3]})";
  }

  FakeSeedSite seed_;
  Workdir dir_;
  std::unique_ptr<ServerProcess> server_;
  std::string token_, site_, source_;
};

TEST_F(CollectHarvestE2eTest, AConfirmedHarvestRunsAfterTheReply) {
  seed_.SetFilms({{.id = "a", .name = "甲片", .lines = {{"L", "/a"}}},
                  {.id = "b", .name = "乙片", .lines = {{"L", "/b"}, {"M", "/b2"}}}});
  auto res = Post("/v1/collect/confirm", Confirm());
  ASSERT_EQ(res.status, 200) << res.body;
  EXPECT_EQ(res.body, "{}");
  // The run ends by writing its log row and then releasing its source: wait for both, whatever
  // the machine's load.
  ASSERT_TRUE(WaitUntil(
      [&] {
        return MainDbText(dir_, "SELECT COUNT(*) FROM t_collect_log") == "1" &&
               SourceStatus() == "1";
      },
      kRunLimit))
      << "log rows " << MainDbText(dir_, "SELECT COUNT(*) FROM t_collect_log") << ", source status "
      << SourceStatus();
  auto logs = server_->Get("/v1/collect/log/list?limit=10", {Bearer(token_)});
  ASSERT_EQ(logs.status, 200);
  EXPECT_NE(logs.body.find(R"("num_success":2,"num_fail":0)"), std::string::npos) << logs.body;
  EXPECT_EQ(MainDbText(dir_, "SELECT COUNT(*) FROM t_video WHERE f_site_id = ? AND f_price = 3",
                       {std::stoll(site_)}),
            "2");
  // The harvested films are in the keyword rows that searches read (ESCAPE keeps the trigram
  // index of this SQLite, which finds no row for two CJK characters, out of the match).
  EXPECT_EQ(MainDbText(dir_,
                       "SELECT COUNT(*) FROM t_video_kw k JOIN t_video v ON v.f_id = k.f_id "
                       "WHERE k.f_site_id = ? AND k.f_doc LIKE ? ESCAPE '\\' AND v.f_name = ?",
                       {std::stoll(site_), std::string("%乙片%"), std::string("乙片")}),
            "1");
  // The seed key never reaches the log; the address shows it as ***.
  EXPECT_TRUE(WaitUntil([&] { return server_->Stdout().find("&key=***&") != std::string::npos; }));
  EXPECT_EQ(server_->Stdout().find("0123456789abcdef"), std::string::npos);
}

TEST_F(CollectHarvestE2eTest, AStopDuringARunEndsItBeforeTheDatabaseCloses) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> held{false};
  seed_.Http().OnRequest("GET", FakeSeedSite::kCollectingPath, [&](const RecordedRequest& r) {
    if (FakeSeedSite::QueryValue(r.Query(), "limit") == "100" && !held.exchange(true)) {
      released.wait();  // the run's first page never comes while the server stops
    }
    return Reply(200, R"({"total":1000,"file_list":[]})");
  });
  auto res = Post("/v1/collect/confirm", Confirm());
  ASSERT_EQ(res.status, 200) << res.body;
  ASSERT_TRUE(seed_.Http().WaitForRequests("GET", FakeSeedSite::kCollectingPath, 2));
  EXPECT_EQ(SourceStatus(), "3");
  EXPECT_EQ(server_->Stop(), std::optional<int>(0)) << server_->Stderr();
  release.set_value();
  EXPECT_EQ(SourceStatus(), "1") << "the run released its source before the process ended";
  EXPECT_EQ(MainDbText(dir_, "SELECT COUNT(*) FROM t_collect_log"), "1");
  EXPECT_EQ(seed_.CollectingRequests().size(), 2u);
}

}  // namespace
}  // namespace lr::e2e
