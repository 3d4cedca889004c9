// A stop whose request outlasts the 10-second limit: the process ends with status 2 and the
// stop's text, at once and without a crash, whatever the request still holds. The request is
// held by a table lock the test takes on the server's own database, which only PostgreSQL and
// MariaDB hold against readers.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "tests/e2e/harness/engine_server.h"
#include "tests/e2e/harness/token.h"

namespace lr::e2e {
namespace {

class StopOverrunTest : public ::testing::TestWithParam<db::Dialect> {};

TEST_P(StopOverrunTest, EndsWithStatusTwoAndTheStopsText) {
  if (auto why = lr::testing::MissingEngine(GetParam()); !why.empty()) GTEST_SKIP() << why;
  lr::testing::EngineDb db(GetParam());
  ASSERT_TRUE(db.ok());
  Workdir dir;
  ServerConfig cfg;
  cfg.timeout = -1;  // no request deadline: the held request waits as long as the lock
  auto server = ServerProcess::Start(dir, OnEngineDb(db, cfg));
  const std::string token = StoreOperatorToken(*db.Open());

  // Every operator request reads the token table first.
  auto locker = db.Connect();
  ASSERT_TRUE(locker);
  const char* lock = GetParam() == db::Dialect::kPostgres
                         ? "LOCK TABLE t_token IN ACCESS EXCLUSIVE MODE"
                         : "LOCK TABLES t_token WRITE";
  if (GetParam() == db::Dialect::kPostgres) {
    ASSERT_TRUE(locker->Exec("BEGIN", {}).ok());
  }
  auto locked = locker->Exec(lock, {});
  ASSERT_TRUE(locked.ok()) << locked.error().message();

  auto held = std::async(std::launch::async,
                         [&] { return server.Get("/v1/admin/info?admin_id=1", {Bearer(token)}); });
  // The request is in the handler once its wait shows on the database; a short pause is
  // enough, and a request not yet in would only make the stop end in time (a failure below).
  std::this_thread::sleep_for(std::chrono::seconds(1));
  server.Signal(SIGTERM);
  auto status = server.Wait(std::chrono::seconds(30));
  ASSERT_TRUE(status.has_value()) << "the process did not end";
  EXPECT_EQ(*status, 2) << server.Stderr();
  const std::string err = server.Stderr();
  EXPECT_NE(err.find("[HTTP] server stopping"), std::string::npos) << err;
  const std::string last = "http server stop: context deadline exceeded\n";
  ASSERT_GE(err.size(), last.size());
  EXPECT_EQ(err.substr(err.size() - last.size()), last) << err;
  auto answer = held.get();
  EXPECT_EQ(answer.status, 0) << "the held request was answered: " << answer.body;
}

INSTANTIATE_TEST_SUITE_P(Engines, StopOverrunTest,
                         ::testing::Values(db::Dialect::kPostgres, db::Dialect::kMySQL),
                         lr::testing::EngineNamer());

}  // namespace
}  // namespace lr::e2e
