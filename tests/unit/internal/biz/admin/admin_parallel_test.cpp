// Many clients at once through a token route, on a pool smaller than the server's request
// threads: the pool never opens more than its limit, every client gets the same answer a lone
// client gets, and no request runs more statements because it had to wait for a connection.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "internal/server/http/http_server.h"
#include "internal/server/routes.h"
#include "internal/service/admin_routes.h"
#include "internal/service/admin_service.h"
#include "tests/unit/internal/biz/admin/admin_fixture.h"
#include "tests/unit/internal/server/http/raw_client.h"

namespace lr::admintest {
namespace {

constexpr int kPool = 8;
constexpr int kClients = 64;
constexpr int kRequestsEach = 6;

class AdminParallelTest : public AdminFixture {
 protected:
  void SetUp() override {
    max_idle_conns_ = kPool;
    max_open_conns_ = kPool;
    AdminFixture::SetUp();
    if (HasFatalFailure()) return;
    service_ = std::make_shared<service::AdminSrvService>(usecase_);
    server::Routes routes = server::BuildRoutes(server::Services().Add(*service_));
    http::HttpServerDeps deps;
    deps.http = http::HttpSettings{"127.0.0.1:0", 30};
    deps.operations = std::move(routes.operations);
    deps.token_exist = [svc = service_](std::string_view t) { return svc->TokenIsExist(t); };
    deps.jwt_key = kJwtKey;
    deps.worker_threads = 3 * kPool;  // more request threads than connections
    deps.log = std::make_shared<applog::Logger>(applog::Level::kError, [](std::string_view) {});
    auto server = http::NewHTTPServer(std::move(deps));
    ASSERT_TRUE(server.ok()) << server.error().message();
    server_ = std::move(*server);
    ASSERT_FALSE(server_->Start());
  }
  void TearDown() override {
    if (server_) (void)server_->Stop();
  }

  int64_t Statements() const { return data_->MainDB()->statement_log().statements(); }

  std::shared_ptr<service::AdminSrvService> service_;
  std::unique_ptr<http::HttpServer> server_;
};

TEST_P(AdminParallelTest, SixtyFourClientsShareAPoolOfEight) {
  for (int i = 0; i < 25; ++i) AddAccount("operator" + std::to_string(i));
  auto login = SignIn("admin", kSuperPassword);
  ASSERT_TRUE(login.ok()) << login.error().message();
  const httptest::Headers auth = {{"Authorization", "Bearer " + login->token}};
  const std::string target = "/v1/admin/list?offset=0&limit=20";

  // A lone client: the answer and the statements one request runs. Measured on the second
  // request: the first also reads what later ones may find kept (the token, the account).
  ASSERT_EQ(httptest::Send(server_->port(), "GET", target, auth).status, 200);
  const int64_t before = Statements();
  const httptest::RawResponse alone = httptest::Send(server_->port(), "GET", target, auth);
  ASSERT_EQ(alone.status, 200) << alone.body;
  const int64_t per_request = Statements() - before;
  ASSERT_GT(per_request, 0);
  ASSERT_NE(alone.body.find(R"("total":25)"), std::string::npos) << alone.body;

  std::atomic<int> wrong{0};
  std::atomic<int> open_seen{0};
  const int64_t start = Statements();
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&] {
      for (int r = 0; r < kRequestsEach; ++r) {
        const httptest::RawResponse got = httptest::Send(server_->port(), "GET", target, auth);
        if (got.status != 200 || got.body != alone.body) ++wrong;
        const int open = data_->MainDB()->pool().stats().open;
        int seen = open_seen.load();
        while (open > seen && !open_seen.compare_exchange_weak(seen, open)) {
        }
      }
    });
  }
  for (auto& t : clients) t.join();

  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(Statements() - start, per_request * kClients * kRequestsEach);
  const db::Pool::Stats s = data_->MainDB()->pool().stats();
  EXPECT_LE(s.opened_total, kPool);
  EXPECT_LE(open_seen.load(), kPool);
  EXPECT_EQ(s.closed_total, 0);  // in demand all along: nothing closed and opened again
  EXPECT_EQ(s.open, s.idle);     // every connection handed back
  EXPECT_EQ(s.waiting, 0);
}

LR_ENGINE_SUITE(AdminParallelTest);

}  // namespace
}  // namespace lr::admintest
