// The progress of a running harvest through the real binary, against a seed site and a Douban
// gateway on loopback that hold a reply while the test reads: pages while the list comes, films
// while they are treated, nothing once the run has ended; and with two processes sharing Redis,
// the process that does not run the harvest reads the same progress.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "common/redis/pool.h"
#include "tests/e2e/harness/engine_server.h"
#include "tests/e2e/harness/main_db.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/token.h"
#include "tests/support/fake_http/fake_http_server.h"
#include "tests/support/fake_seed_site/fake_seed_site.h"
#include "tests/unit/support/redis_server.h"
#include "tests/unit/support/test_engines.h"
#include "tests/unit/support/wait.h"

namespace lr::e2e {
namespace {

using lr::testing::FakeHttpServer;
using lr::testing::FakeSeedSite;
using lr::testing::RecordedRequest;
using lr::testing::Reply;
using lr::testing::SeedFilm;
using lr::testing::WaitUntil;

constexpr std::chrono::seconds kProgressRunLimit{60};
constexpr char kNoRun[] =
    R"({"running":false,"page":0,"page_total":0,"film":0,"film_total":0,"start_time":"0"})";

std::vector<SeedFilm> Films(int n) {
  std::vector<SeedFilm> films;
  for (int i = 0; i < n; ++i) {
    films.push_back({.id = "f" + std::to_string(i),
                     .name = "片" + std::to_string(i),
                     .lines = {{"L", "/p" + std::to_string(i)}}});
  }
  return films;
}

// A running progress reply as "page/page_total film/film_total", its start checked to lie
// between since and now; the body itself when it is not one.
std::string Shown(const HttpResponse& res, std::time_t since) {
  const std::string& b = res.body;
  const std::string head = R"({"running":true,"page":)";
  const size_t start = b.find(R"(,"start_time":")");
  if (res.status != 200 || b.rfind(head, 0) != 0 || start == std::string::npos) return b;
  const long long at = std::stoll(b.substr(start + 15));
  if (at < since || at > std::time(nullptr)) return "started at " + std::to_string(at) + ": " + b;
  auto number = [&](const std::string& key) {
    const size_t k = b.find("\"" + key + "\":");
    return k == std::string::npos ? std::string("?")
                                  : std::to_string(std::stoll(b.substr(k + key.size() + 3)));
  };
  return number("page") + "/" + number("page_total") + " " + number("film") + "/" +
         number("film_total");
}

class CollectProgressE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<ServerProcess>(ServerProcess::Start(dir_));
    token_ = MakeOperatorToken(dir_);
    ASSERT_EQ(Post("/v1/site/add", R"({"site_name":"站","site_type":1,"site_status":1})").status,
              200);
    const std::string site = MainDbText(dir_, "SELECT f_id FROM t_site WHERE f_site_name = '站'");
    auto made =
        Post("/v1/collect/create",
             R"({"name":"源","resource_type":1,"content_type":1,"collect_addr":")" +
                 seed_.Address() + R"(","video_resource_type":[3],"data_handing":1,"site_id":)" +
                 site + R"(,"status":1})");
    ASSERT_EQ(made.status, 200) << made.body;
    source_ = MainDbText(dir_, "SELECT f_id FROM t_collect WHERE f_name = '源'");
    // The Douban searches of new films go to the gateway.
    const std::string a = douban_.Address();
    auto set = Post("/v1/system/get_movie_set/create",
                    R"({"interface_type":1,"douban_movie_addr":")" + a +
                        R"(/movies","douban_person_addr":")" + a +
                        R"(/persons","douban_cover_addr":")" + a + R"("})");
    ASSERT_EQ(set.status, 200) << set.body;
  }

  HttpResponse Post(const std::string& path, const std::string& body) {
    return server_->Post(path, body, {{"Content-Type", "application/json"}, Bearer(token_)});
  }
  HttpResponse Progress() {
    return server_->Get("/v1/collect/progress?id=" + source_, {Bearer(token_)});
  }

  FakeSeedSite seed_;
  FakeHttpServer douban_;
  Workdir dir_;
  std::unique_ptr<ServerProcess> server_;
  std::string token_, source_;
};

// 150 films: the list's second page is held, then the Douban searches of the second chunk of
// films; each hold shows where the run stands, and the run's end leaves nothing behind.
TEST_F(CollectProgressE2eTest, APollFollowsTheRunAndFindsNothingOnceItHasEnded) {
  EXPECT_EQ(Progress().body, kNoRun);
  seed_.SetFilms(Films(150));
  seed_.HoldPageAt(100);
  std::atomic<int> searches{0};
  douban_.OnRequest("GET", "/movies", [&](const RecordedRequest&) {
    Reply none(200, R"({"count":0,"movies":[]})");
    if (++searches > 100) none.Held();  // the films after the first chunk of 100
    return none;
  });

  const std::time_t since = std::time(nullptr);
  auto res = Post("/v1/collect/confirm",
                  R"({"collect_id":)" + source_ + R"(,"distribute_type":1,"price_set":1})");
  ASSERT_EQ(res.status, 200) << res.body;
  // The probe, the first page, the held second one: one page in, three to ask for.
  ASSERT_TRUE(seed_.Http().WaitForRequests("GET", FakeSeedSite::kCollectingPath, 3));
  EXPECT_EQ(Shown(Progress(), since), "1/3 0/150");

  seed_.ReleasePages();
  ASSERT_TRUE(douban_.WaitForRequests("GET", "/movies", 101));
  // Every page in, the first 100 films written.
  EXPECT_EQ(Shown(Progress(), since), "3/3 100/150");

  douban_.Release();
  ASSERT_TRUE(WaitUntil(
      [&] {
        return MainDbText(dir_, "SELECT COUNT(*) FROM t_collect_log") == "1" &&
               MainDbText(dir_, "SELECT f_status FROM t_collect WHERE f_id = ?",
                          {std::stoll(source_)}) == "1";
      },
      kProgressRunLimit));
  EXPECT_EQ(MainDbText(dir_, "SELECT f_success FROM t_collect_log"), "150");
  EXPECT_EQ(Progress().body, kNoRun) << "gone before the source was released";

  // The route's own rule, checked before the token.
  auto bad = server_->Get("/v1/collect/progress?id=0");
  EXPECT_EQ(bad.status, 400);
  EXPECT_NE(bad.body.find("invalid CollectProgressReq.Id: value must be greater than 0"),
            std::string::npos)
      << bad.body;
}

// Two processes on one PostgreSQL or MariaDB database and one Redis server.
class SharedProgressTest : public ::testing::TestWithParam<db::Dialect> {
 protected:
  void SetUp() override {
    if (auto why = lr::testing::MissingEngine(GetParam()); !why.empty()) GTEST_SKIP() << why;
    if (auto why = lr::testing::MissingRedis(); !why.empty()) GTEST_SKIP() << why;
    redis_ = lr::testing::SharedRedis();
    redis_.db = 13;  // the source ids of the cases differ, so the engines' cases may share it
    database_ = std::make_unique<lr::testing::EngineDb>(GetParam());
    ASSERT_TRUE(database_->ok());
    ServerConfig cfg = OnEngineDb(*database_);
    cfg.redis_address = redis_.Address();
    cfg.redis_db = redis_.db;
    for (auto& dir : dirs_) {
      servers_.push_back(std::make_unique<ServerProcess>(ServerProcess::Start(dir, cfg)));
    }
    handle_ = database_->Open();
    token_ = StoreOperatorToken(*handle_);
  }

  HttpResponse Post(size_t i, const std::string& path, const std::string& body) {
    return servers_[i]->Post(path, body, {{"Content-Type", "application/json"}, Bearer(token_)});
  }
  std::string Text(const std::string& sql) {
    auto rs = handle_->Query(Ctx(), sql, {});
    EXPECT_TRUE(rs.ok()) << sql << ": " << rs.error().message();
    if (!rs.ok() || rs->rows.empty()) return "<none>";
    return ValueText(rs->rows[0][0]);
  }
  int64_t Pttl(const std::string& key) {
    auto r = redis::Pool(lr::testing::PatientPool(redis_)).Run({"PTTL", key});
    EXPECT_TRUE(r.ok()) << r.error().message();
    return r.ok() ? r->integer : 0;
  }

  redis::Endpoint redis_;
  std::unique_ptr<lr::testing::EngineDb> database_;
  std::shared_ptr<db::Handle> handle_;
  Workdir dirs_[2];
  std::vector<std::unique_ptr<ServerProcess>> servers_;
  std::string token_;
  FakeSeedSite seed_;
};

TEST_P(SharedProgressTest, TheOtherProcessReadsTheRunsProgress) {
  ASSERT_EQ(Post(0, "/v1/site/add", R"({"site_name":"站","site_type":1,"site_status":1})").status,
            200);
  const std::string site = Text("SELECT f_id FROM t_site WHERE f_site_name = '站'");
  ASSERT_EQ(
      Post(0, "/v1/collect/create",
           R"({"name":"源","resource_type":1,"content_type":1,"collect_addr":")" + seed_.Address() +
               R"(","video_resource_type":[3],"data_handing":1,"site_id":)" + site +
               R"(,"status":1})")
          .status,
      200);
  const std::string source = Text("SELECT f_id FROM t_collect WHERE f_name = '源'");
  seed_.SetFilms(Films(3));
  seed_.HoldPageAt(100);  // the empty page after the three films

  const std::time_t since = std::time(nullptr);
  ASSERT_EQ(Post(0, "/v1/collect/confirm",
                 R"({"collect_id":)" + source + R"(,"distribute_type":1,"price_set":1})")
                .status,
            200);
  ASSERT_TRUE(seed_.Http().WaitForRequests("GET", FakeSeedSite::kCollectingPath, 3));
  auto at_other = [&] {
    return servers_[1]->Get("/v1/collect/progress?id=" + source, {Bearer(token_)});
  };
  EXPECT_EQ(Shown(at_other(), since), "1/2 0/3");
  // It lapses by itself when nothing saves it again.
  const int64_t left = Pttl("lumenreel:harvest_progress:" + source);
  EXPECT_GT(left, 120000);
  EXPECT_LE(left, 180000);

  seed_.ReleasePages();
  ASSERT_TRUE(WaitUntil(
      [&] {
        return Text("SELECT COUNT(*) FROM t_collect_log") == "1" &&
               Text("SELECT f_status FROM t_collect WHERE f_name = '源'") == "1";
      },
      kProgressRunLimit));
  EXPECT_EQ(at_other().body, kNoRun);
  EXPECT_EQ(Pttl("lumenreel:harvest_progress:" + source), -2) << "no entry left";
}

INSTANTIATE_TEST_SUITE_P(Engines, SharedProgressTest,
                         ::testing::ValuesIn(lr::testing::ServerEngines()),
                         lr::testing::EngineNamer());

}  // namespace
}  // namespace lr::e2e
