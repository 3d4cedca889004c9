// The real binary while its PostgreSQL or MariaDB server cannot be reached (a relay in front
// of the server is cut): an operator's session outlives the outage, and no reply carries the
// driver's text.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "tests/e2e/harness/engine_server.h"
#include "tests/e2e/harness/reply_text.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/token.h"
#include "tests/support/tcp_relay/tcp_relay.h"
#include "tests/unit/support/test_engines.h"

namespace lr::e2e {
namespace {

constexpr char kAdminList[] = "/v1/admin/list?page=1&page_size=10";

class DatabaseOutageTest : public ::testing::TestWithParam<db::Dialect> {
 protected:
  void SetUp() override {
    if (auto why = lr::testing::MissingEngine(GetParam()); !why.empty()) GTEST_SKIP() << why;
    database_ = std::make_unique<lr::testing::EngineDb>(GetParam());
    ASSERT_TRUE(database_->ok());
    ServerConfig cfg = OnEngineDb(*database_);
    relay_ = std::make_unique<lr::testing::TcpRelay>(cfg.db_host, cfg.db_port);
    cfg.db_host = "127.0.0.1";
    cfg.db_port = relay_->port();
    server_ = std::make_unique<ServerProcess>(ServerProcess::Start(dir_, cfg));
    handle_ = database_->Open();
    token_ = StoreOperatorToken(*handle_);
  }

  HttpResponse AdminList(const std::string& token) {
    return server_->Get(kAdminList, {Bearer(token)});
  }

  // The first answer to the admin list that is not a 500, within a bound that leaves room for
  // a busy machine (the pool reconnects on the next statement).
  HttpResponse AfterRecovery(const std::string& token) {
    HttpResponse res;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    do {
      res = AdminList(token);
      if (res.status != 500) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < until);
    return res;
  }

  std::unique_ptr<lr::testing::EngineDb> database_;
  std::unique_ptr<lr::testing::TcpRelay> relay_;
  Workdir dir_;
  std::unique_ptr<ServerProcess> server_;
  std::shared_ptr<db::Handle> handle_;
  std::string token_;
};

TEST_P(DatabaseOutageTest, AValidTokenOutlivesTheOutageAndAnUnknownOneDoesNot) {
  ASSERT_EQ(Outcome(AdminList(token_)), "200");

  relay_->Cut();
  // Several calls: the pool's idle connections are found dead one by one.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const HttpResponse down = AdminList(token_);
    EXPECT_EQ(down.body, ApiFailure(500, "SYSTEM_ERROR", "系统内部错误")) << down.error;
  }
  relay_->Mend();

  EXPECT_EQ(Outcome(AfterRecovery(token_)), "200");
  EXPECT_EQ(AdminList("not-a-stored-token").body,
            ApiFailure(401, "AUTHENTICATION_ERROR", "登录状态已过期"));
}

// An open front-end route and a front-end write during the outage: the route's own failure,
// never the driver's text (which goes to the log).
TEST_P(DatabaseOutageTest, OpenRoutesAnswerTheirOwnFailureWithoutTheDriversText) {
  relay_->Cut();
  const HttpResponse list = server_->Get("/v1/app/video?site_id=1&limit=10");
  const HttpResponse count = server_->Post(
      "/v1/app/update_popularity", R"({"site_id":1,"module":1,"resource_id":1,"pop_view":1})",
      {{"Content-Type", "application/json"}});
  relay_->Mend();
  for (const HttpResponse* res : {&list, &count}) {
    EXPECT_EQ(res->status, 500) << res->body;
    const std::string outcome = Outcome(*res);
    EXPECT_TRUE(outcome == "500 SYSTEM_ERROR 系统内部错误" ||
                outcome == "500 InternalServerErr 服务器上发生了错误")
        << res->body;
  }
  EXPECT_EQ(Outcome(AfterRecovery(token_)), "200");
}

// The popularity counts share one writer and its connection: once the database is back, the
// writer counts again as soon as the pool has a live connection, not after a wait of its own.
TEST_P(DatabaseOutageTest, ReportsCountAgainOnceTheDatabaseIsBack) {
  auto seeded = handle_->Exec(
      Ctx(),
      "INSERT INTO t_video (f_id, f_name, f_categ_id, f_status, f_price_type, f_site_id, "
      "f_popularity, f_score, f_play_url, f_created_at, f_updated_at, f_deleted_at) "
      "VALUES (1, 'p1', 0, 1, 1, 1, 0, 0, '[]', 1, 1, 0)",
      {});
  ASSERT_TRUE(seeded.ok()) << seeded.error().message();
  auto report = [&] {
    return server_->Post("/v1/app/update_popularity",
                         R"({"site_id":1,"module":1,"resource_id":1,"pop_view":1})",
                         {{"Content-Type", "application/json"}});
  };
  ASSERT_EQ(Outcome(report()), "200");
  relay_->Cut();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(report().status, 500);
  relay_->Mend();

  // Each dead connection the pool still holds fails one count; none makes a count wait. The
  // bound on one answer leaves room for a busy machine and still tells a wait of the request
  // time-out (10 s) from none.
  int failed = 0;
  HttpResponse res;
  for (int i = 0; i < 20; ++i) {
    const auto start = std::chrono::steady_clock::now();
    res = report();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(5)) << i;
    if (res.status == 200) break;
    ++failed;
  }
  EXPECT_EQ(Outcome(res), "200");
  EXPECT_LE(failed, 5);  // the pool keeps at most 4 idle connections
}

INSTANTIATE_TEST_SUITE_P(Engines, DatabaseOutageTest,
                         ::testing::ValuesIn(lr::testing::ServerEngines()),
                         lr::testing::EngineNamer());

}  // namespace
}  // namespace lr::e2e
