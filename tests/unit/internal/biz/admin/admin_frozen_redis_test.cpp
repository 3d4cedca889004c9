// A frozen Redis holds up the sign-ins and captcha draws that wait on it, never the requests that
// do not use it: those waits take no serving thread, even when more of them wait than the server
// has serving threads. Once Redis answers again, every waiting request gets its usual answer.
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "internal/data/redis_cache.h"
#include "internal/server/http/http_server.h"
#include "internal/server/routes.h"
#include "internal/service/admin_routes.h"
#include "internal/service/admin_service.h"
#include "tests/unit/internal/biz/admin/admin_fixture.h"
#include "tests/unit/internal/biz/admin/forwarding_cache.h"
#include "tests/unit/internal/server/http/raw_client.h"
#include "tests/unit/support/redis_server.h"

namespace lr::admintest {
namespace {

using namespace std::chrono_literals;

constexpr size_t kServing = 2;  // serving threads
constexpr int kWaiting = 6;     // requests on the frozen Redis: more than the serving threads
// Longer than the product's time-out, so that no request on the frozen Redis gives up while the
// test looks: an answer of one before the thaw can only mean the wait was cut short.
constexpr auto kFrozenPatience = 20s;

// Counts the calls that have reached Redis: the first of a sign-in (Get) or a draw (Add).
class EnteringCache final : public ForwardingCache {
 public:
  using ForwardingCache::ForwardingCache;
  Result<bool> Add(repo::KeySpace s, std::string_view k, Value v,
                   std::optional<Duration> l = std::nullopt) override {
    ++entered;
    return inner_.Add(s, k, std::move(v), l);
  }
  Result<std::optional<Value>> Get(repo::KeySpace s, std::string_view k) const override {
    ++entered;
    return inner_.Get(s, k);
  }
  mutable std::atomic<int> entered{0};
};

class FrozenRedisTest : public AdminFixture {
 protected:
  void SetUp() override {
    if (auto why = lr::testing::MissingRedisServer(); !why.empty()) GTEST_SKIP() << why;
    AdminFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    redis_ = std::make_unique<lr::testing::PrivateRedis>();
    data::RedisCache::Options o;
    o.pool.endpoint = redis_->Endpoint();
    o.pool.command_timeout = kFrozenPatience;
    cache_ = std::make_unique<data::RedisCache>(o);
    entering_ = std::make_unique<EnteringCache>(*cache_);
    // A new code at every draw.
    settings_.make_captcha = [n = std::make_shared<std::atomic<int>>(0)] {
      const std::string code = "FZ" + std::to_string(1000 + ++*n);
      return Result<captcha::Captcha>(captcha::Captcha{"png:" + code, code});
    };
    UseCache(*entering_);

    service_ = std::make_shared<service::AdminSrvService>(usecase_);
    server::Routes routes = server::BuildRoutes(server::Services().Add(*service_));
    http::HttpServerDeps deps;
    deps.http = http::HttpSettings{"127.0.0.1:0", 60};
    deps.operations = std::move(routes.operations);
    deps.token_exist = [svc = service_](std::string_view t) { return svc->TokenIsExist(t); };
    deps.jwt_key = kJwtKey;
    deps.worker_threads = kServing;
    deps.log = std::make_shared<applog::Logger>(applog::Level::kError, [](std::string_view) {});
    auto server = http::NewHTTPServer(std::move(deps));
    ASSERT_TRUE(server.ok()) << server.error().message();
    server_ = std::move(*server);
    ASSERT_FALSE(server_->Start());
  }
  void TearDown() override {
    if (redis_) redis_->Resume();
    if (server_) (void)server_->Stop();
  }

  std::unique_ptr<lr::testing::PrivateRedis> redis_;
  std::unique_ptr<data::RedisCache> cache_;
  std::unique_ptr<EnteringCache> entering_;
  std::shared_ptr<service::AdminSrvService> service_;
  std::unique_ptr<http::HttpServer> server_;
};

TEST_P(FrozenRedisTest, RequestsThatDoNotUseRedisAnswerWhileMoreThanTheServingThreadsWaitOnIt) {
  const uint16_t port = server_->port();
  // Warm: the pool's connections are open before the freeze.
  ASSERT_EQ(httptest::Send(port, "GET", "/v1/admin/login/code").status, 200);
  const int before = entering_->entered.load();

  redis_->Pause();
  std::atomic<int> answered{0};
  std::vector<httptest::RawResponse> answers(kWaiting);
  std::vector<std::thread> waiting;
  // Redis answers again and the clients end, whatever the test has found.
  struct Thaw {
    lr::testing::PrivateRedis& redis;
    std::vector<std::thread>& threads;
    ~Thaw() {
      redis.Resume();
      for (auto& t : threads) {
        if (t.joinable()) t.join();
      }
    }
  } thaw{*redis_, waiting};
  for (int i = 0; i < kWaiting; ++i) {
    waiting.emplace_back([&, i] {
      answers[i] =
          i % 2 == 0 ? httptest::Send(
                           port, "POST", "/v1/admin/login", {{"Content-Type", "application/json"}},
                           R"({"username":"admin","password":"Not-The-Pass-1","code":"NONE42"})")
                     : httptest::Send(port, "GET", "/v1/admin/login/code");
      ++answered;
    });
  }
  // Until as many wait on Redis as there are serving threads: had they waited there, no serving
  // thread would be left for anything else.
  const auto limit = std::chrono::steady_clock::now() + 10s;
  while (entering_->entered.load() - before < static_cast<int>(kServing) &&
         std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_GE(entering_->entered.load() - before, static_cast<int>(kServing));

  // Requests that never touch Redis answer while every one on it still waits.
  for (int i = 0; i < 2 * kWaiting; ++i) {
    EXPECT_EQ(httptest::Send(port, "GET", "/v1/no-such-route").status, 404);
  }
  EXPECT_EQ(answered.load(), 0);
  // And none of those waiting holds a serving thread: all of them reach Redis.
  const auto all = std::chrono::steady_clock::now() + 10s;
  while (entering_->entered.load() - before < kWaiting && std::chrono::steady_clock::now() < all) {
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(entering_->entered.load() - before, kWaiting);

  redis_->Resume();
  for (auto& t : waiting) t.join();
  for (int i = 0; i < kWaiting; ++i) {
    SCOPED_TRACE(i);
    if (i % 2 == 0) {
      EXPECT_EQ(answers[i].status, 400) << answers[i].body;
      EXPECT_NE(answers[i].body.find("验证码不正确，请重试"), std::string::npos) << answers[i].body;
    } else {
      EXPECT_EQ(answers[i].status, 200) << answers[i].body;
      EXPECT_NE(answers[i].body.find("code_image"), std::string::npos) << answers[i].body;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, FrozenRedisTest, ::testing::Values(db::Dialect::kSqlite),
                         lr::testing::EngineNamer());

}  // namespace
}  // namespace lr::admintest
