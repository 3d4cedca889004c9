// A video view whose count cannot commit yet (another connection holds SQLite's write lock) on a
// server of one serving thread: that thread answers another request meanwhile, and the view is
// answered once its batch ends, from that serving thread, with the count in its reply when the
// batch commits, or with the count's failure, its log lines and nothing of it written when it
// does not.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "internal/biz/app/app_usecase.h"
#include "internal/data/app/sql_app_repo.h"
#include "internal/server/http/http_server.h"
#include "internal/server/routes.h"
#include "internal/service/app/app_routes.h"
#include "internal/service/app/app_service.h"
#include "tests/unit/internal/server/http/raw_client.h"
#include "tests/unit/internal/server/http/test_server.h"
#include "tests/unit/support/data_fixture.h"
#include "tests/unit/support/wait.h"

namespace lr::testing {
namespace {

using namespace std::chrono_literals;
using httptest::RawResponse;

constexpr char kView[] = "/v1/app/video_details?id=1&site_id=1";
constexpr char kList[] = "/v1/app/video?site_id=1";

class CountedViewTest : public DataFixture {
 protected:
  void SetUp() override {
    max_idle_conns_ = 4;
    max_open_conns_ = 4;
    SetUpData();
    if (HasFatalFailure()) return;
    Exec(
        "INSERT INTO t_video (f_id, f_name, f_categ_id, f_status, f_price_type, f_site_id, "
        "f_popularity, f_score, f_play_url, f_created_at, f_updated_at, f_deleted_at) "
        "VALUES (1, 'counted', 0, 1, 1, 1, 10, 0, '[]', 1, 1, 0)");
    service_ = std::make_shared<service::AppService>(
        std::make_shared<biz::AppUseCase>(data::NewAppRepo(data_)));
    server::Routes routes = server::BuildRoutes(server::Services().Add(*service_));
    http::HttpServerDeps deps;
    deps.http = http::HttpSettings{"127.0.0.1:0", 30};
    deps.operations = std::move(routes.operations);
    deps.io_threads = 1;
    deps.worker_threads = 1;
    deps.log = std::make_shared<applog::Logger>(applog::Level::kInfo, [this](std::string_view l) {
      std::lock_guard<std::mutex> lock(mu_);
      access_log_.emplace_back(l);
      log_threads_.push_back(std::this_thread::get_id());
    });
    server_ = httptest::StartedServer(std::move(deps));
  }
  void TearDown() override {
    if (server_) (void)server_->Stop();
  }

  int64_t Statements() const { return data_->MainDB()->statement_log().statements(); }

  // What was seen of a view whose count waits behind the write lock of another connection,
  // which then runs end_sql.
  struct Seen {
    RawResponse list;          // answered while the view's count waited
    bool view_waited = false;  // the view was not answered before the lock's end
    int64_t extra_rows = -1;   // its count's rows, before the lock's end
    RawResponse view;
  };
  Seen ViewBehindTheWriteLock(const char* end_sql) {
    Seen seen;
    sqlite3* holder = nullptr;
    EXPECT_EQ(sqlite3_open(dir_.File("main.db").c_str(), &holder), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const uint16_t port = server_->port();
    const int64_t before = Statements();
    auto view =
        std::async(std::launch::async, [port] { return httptest::Send(port, "GET", kView); });
    // From its first read on, the view holds the one serving thread until it waits for its
    // count: the list is read only after that.
    EXPECT_TRUE(WaitUntil([&] { return Statements() > before; }));
    seen.list = httptest::Send(port, "GET", kList);
    seen.view_waited = view.wait_for(0s) == std::future_status::timeout;
    seen.extra_rows = Int("SELECT COUNT(*) FROM t_extra");
    EXPECT_EQ(sqlite3_exec(holder, end_sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(holder);
    seen.view = view.get();
    return seen;
  }

  int ErrorLinesOf(const std::string& operation) {
    std::lock_guard<std::mutex> lock(mu_);
    int n = 0;
    for (const std::string& l : access_log_) {
      if (l.find(operation) != std::string::npos && l.find(R"("code":500)") != std::string::npos)
        ++n;
    }
    return n;
  }

  // The thread that wrote the first line naming operation.
  std::optional<std::thread::id> ThreadOfLine(const std::string& operation) {
    std::lock_guard<std::mutex> lock(mu_);
    for (size_t i = 0; i < access_log_.size(); ++i) {
      if (access_log_[i].find(operation) != std::string::npos) return log_threads_[i];
    }
    return std::nullopt;
  }

  std::shared_ptr<service::AppService> service_;
  std::unique_ptr<http::HttpServer> server_;
  std::mutex mu_;
  std::vector<std::string> access_log_;
  std::vector<std::thread::id> log_threads_;
};

TEST_F(CountedViewTest, TheThreadAnswersOthersAndTheViewAnswersWithItsCommittedCount) {
  const Seen seen = ViewBehindTheWriteLock("ROLLBACK");
  EXPECT_EQ(seen.list.status, 200) << seen.list.body;
  EXPECT_TRUE(seen.view_waited);
  EXPECT_EQ(seen.extra_rows, 0);

  ASSERT_EQ(seen.view.status, 200) << seen.view.body;
  // The popularity record is read after the commit: this view stands in it.
  EXPECT_NE(seen.view.body.find(R"("pop_view":"1")"), std::string::npos) << seen.view.body;
  EXPECT_EQ(Int("SELECT f_popularity FROM t_video WHERE f_id = 1"), 11);
}

TEST_F(CountedViewTest, WhatFollowsTheCommitGoesOnOnTheServingThread) {
  const Seen seen = ViewBehindTheWriteLock("ROLLBACK");
  ASSERT_EQ(seen.view.status, 200) << seen.view.body;
  // The list is served at once, on the one serving thread; the view's line is written by the
  // chain once the record after the commit has been read, which goes on there too, not on the
  // count queue's writer.
  const auto list_thread = ThreadOfLine("/VideoListApp");
  const auto view_thread = ThreadOfLine("/GetVideoApp");
  ASSERT_TRUE(list_thread && view_thread);
  EXPECT_EQ(*view_thread, *list_thread);
}

TEST_F(CountedViewTest, ACountThatFailsAnswersItsErrorAndLeavesNothing) {
  const Seen seen = ViewBehindTheWriteLock("DROP TABLE t_extra; COMMIT");
  EXPECT_EQ(seen.list.status, 200) << seen.list.body;
  EXPECT_TRUE(seen.view_waited);
  EXPECT_EQ(seen.extra_rows, 0);

  EXPECT_EQ(seen.view.status, 500);
  EXPECT_NE(seen.view.body.find(R"("message":"服务器上发生了错误")"), std::string::npos)
      << seen.view.body;
  EXPECT_EQ(ErrorLinesOf("/GetVideoApp"), 1);
  EXPECT_TRUE(Logged("服务器上发生了错误"));
  EXPECT_EQ(Int("SELECT f_popularity FROM t_video WHERE f_id = 1"), 10);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_pop_day"), 0);
}

}  // namespace
}  // namespace lr::testing
