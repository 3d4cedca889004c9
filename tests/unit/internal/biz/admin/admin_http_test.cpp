// The admin service behind the real route table and middleware chain, in process: sign-in
// through the routes, the token check backed by the stored digest, and every declared method
// bound.
#include <regex>

#include "common/encrypt/digest.h"
#include "internal/server/http/http_server.h"
#include "internal/server/routes.h"
#include "internal/service/admin_routes.h"
#include "internal/service/admin_service.h"
#include "tests/unit/internal/biz/admin/admin_fixture.h"
#include "tests/unit/internal/server/http/raw_client.h"

namespace lr::admintest {
namespace {

class AdminHttpTest : public AdminFixture {
 protected:
  void SetUp() override {
    AdminFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    service_ = std::make_shared<service::AdminSrvService>(usecase_);
    server::Routes routes = server::BuildRoutes(server::Services().Add(*service_));
    // Copied before the move below empties routes.operations; EveryAdminRouteIsBound walks this
    // copy.
    operations_ = routes.operations;
    http::HttpServerDeps deps;
    // Port 0 lets the system pick a free port, so requests must ask server_->port() for the real
    // one.
    deps.http = http::HttpSettings{"127.0.0.1:0", 30};
    deps.operations = std::move(routes.operations);
    // The callback holds its own shared pointer, so the service lives as long as the server may
    // call it.
    deps.token_exist = [svc = service_](std::string_view t) { return svc->TokenIsExist(t); };
    // The same key as in settings_, so the server can verify the tokens that the use case signs.
    deps.jwt_key = kJwtKey;
    deps.log = std::make_shared<applog::Logger>(applog::Level::kError, [](std::string_view) {});
    auto server = http::NewHTTPServer(std::move(deps));
    ASSERT_TRUE(server.ok()) << server.error().message();
    server_ = std::move(*server);
    ASSERT_FALSE(server_->Start());
  }
  void TearDown() override {
    // server_ is null when SetUp skipped or failed early, and TearDown still runs then.
    if (server_) (void)server_->Stop();
  }

  httptest::RawResponse Get(const std::string& target, const httptest::Headers& h = {}) {
    return httptest::Send(server_->port(), "GET", target, h);
  }
  httptest::RawResponse Post(const std::string& target, const std::string& body,
                             httptest::Headers h = {}) {
    h.emplace_back("Content-Type", "application/json");
    return httptest::Send(server_->port(), "POST", target, h, body);
  }

  std::shared_ptr<service::AdminSrvService> service_;
  std::vector<contract::Operation> operations_;
  std::unique_ptr<http::HttpServer> server_;
};

TEST_P(AdminHttpTest, SignInThroughTheRoutesGivesATokenThatOpensProtectedRoutes) {
  const int64_t id = SuperId();
  // Only the next draw is set here, not made, since the draw itself has to come through the route.
  // The sign-in below sends the code in lower case, so it also shows that case does not matter.
  SetNextCode("HT7P9Q");
  auto code = Get("/v1/admin/login/code");
  ASSERT_EQ(code.status, 200) << code.body;
  EXPECT_EQ(code.body, R"({"code":"","code_image":"cG5nOkhUN1A5UQ=="})");  // "png:HT7P9Q"

  auto login = Post("/v1/admin/login", std::string(R"({"username":"admin","password":")") +
                                           kSuperPassword + R"(","code":"ht7p9q"})");
  ASSERT_EQ(login.status, 200) << login.body;
  std::smatch m;
  // The pattern contains a parenthesis followed by a quote, which would end a plain raw string;
  // the re delimiter prevents that.
  ASSERT_TRUE(std::regex_search(login.body, m, std::regex(R"re("token":"([^"]+)")re")))
      << login.body;
  const std::string token = m[1];
  EXPECT_NE(login.body.find("\"admin_id\":\"" + std::to_string(id) + "\""), std::string::npos);
  EXPECT_NE(login.body.find(R"("login_ip":"127.0.0.1")"), std::string::npos) << login.body;

  const std::string info = "/v1/admin/info?admin_id=" + std::to_string(id);
  EXPECT_EQ(Get(info, {{"Authorization", "Bearer " + token}}).status, 200);
  EXPECT_EQ(Get(info).status, 401);
  // Comparing the whole table shows two things at once: the sign-in left exactly one row, and that
  // row holds the SHA-256 digest, not the token.
  EXPECT_EQ(Rows("SELECT f_token FROM t_token"),
            (std::vector<std::vector<db::Value>>{{encrypt::Sha256Hex(token)}}));
  // The digest itself is no token.
  auto digest = Get(info, {{"Authorization", "Bearer " + encrypt::Sha256Hex(token)}});
  EXPECT_EQ(digest.status, 401);
  // A request with no token gets 401 too, so the message is checked to show which refusal this
  // was.
  EXPECT_NE(digest.body.find("登录状态已过期"), std::string::npos) << digest.body;
}

TEST_P(AdminHttpTest, ASignInRefusedByTheRulesNeitherConsumesTheCodeNorCounts) {
  // RULE01 is the code in force, while the request sends RULE0, five characters where six are
  // required. The refusal therefore comes from the request rules, before the use case sees the
  // code or the wrong password.
  IssueCode("RULE01");
  auto res =
      Post("/v1/admin/login", R"({"username":"admin","password":"wrong-pass","code":"RULE0"})");
  EXPECT_EQ(res.status, 400);
  EXPECT_NE(
      res.body.find(
          R"("reason":"VALIDATOR","message":"invalid LoginReq.Code: value length must be 6 runes")"),
      std::string::npos)
      << res.body;
  EXPECT_EQ(usecase_->AdminLonginIsMaxNum("admin"), 0);
  // Signing in with RULE01 succeeds only if the refused request left the code unused.
  EXPECT_TRUE(usecase_->AdminLogin(Ctx(), {"admin", kSuperPassword, "RULE01"}).ok());
}

// Called with an empty request, a bound method answers for itself, never 501.
TEST_P(AdminHttpTest, EveryAdminRouteIsBound) {
  const std::string p = "/api.duvevi_vovi.v1.admin.AdminSrv/";
  size_t seen = 0;
  for (const auto& op : operations_) {
    // rfind from position 0 can match only at the start, so this keeps the names that begin with
    // the prefix.
    if (op.name.rfind(p, 0) != 0) continue;
    ++seen;
    // The handler is called directly, without HTTP. An empty request may well be refused, and any
    // error other than 501 still proves that a method is bound.
    auto res = contract::CallNow(op.handler, As(SuperId()), *op.request_prototype);
    EXPECT_TRUE(res.ok() || res.error().code() != 501) << op.name;
  }
  // Without this, a changed prefix would match nothing and the loop would pass without checking a
  // single method.
  EXPECT_GT(seen, 0u);
}

LR_ENGINE_SUITE(AdminHttpTest);

}  // namespace
}  // namespace lr::admintest
