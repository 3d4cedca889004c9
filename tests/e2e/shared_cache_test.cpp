// Two server processes on one database and one Redis server: a captcha drawn by one is taken by
// the other, once, and wrong passwords count towards one lock whichever process hears them, also
// when they all come at once. A Redis that does not answer at start stops the start, naming its
// address.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/redis/pool.h"
#include "tests/e2e/harness/engine_server.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/unit/support/redis_server.h"
#include "tests/unit/support/test_engines.h"

namespace lr::e2e {
namespace {

constexpr char kJson[] = "application/json";
constexpr char kCaptchaKeys[] = "lumenreel:captcha:*";

class SharedCacheTest : public ::testing::TestWithParam<db::Dialect> {
 protected:
  void SetUp() override {
    if (auto why = lr::testing::MissingEngine(GetParam()); !why.empty()) GTEST_SKIP() << why;
    if (auto why = lr::testing::MissingRedis(); !why.empty()) GTEST_SKIP() << why;
    redis_ = ChooseRedis();
    Redis({"FLUSHDB"});
    database_ = std::make_unique<lr::testing::EngineDb>(GetParam());
    ASSERT_TRUE(database_->ok());
    ServerConfig cfg = OnEngineDb(*database_);
    cfg.redis_address = redis_.Address();
    cfg.redis_db = redis_.db;
    for (auto& dir : dirs_)
      servers_.push_back(std::make_unique<ServerProcess>(ServerProcess::Start(dir, cfg)));
  }
  void TearDown() override {
    if (redis_.port != 0 && !redis_.host.empty()) Redis({"FLUSHDB"});
  }

  // A database of the shared server per engine (kept apart from the low numbers), so the
  // engines' cases may run side by side.
  virtual redis::Endpoint ChooseRedis() {
    redis::Endpoint e = lr::testing::SharedRedis();
    e.db = 10 + static_cast<int>(GetParam());
    return e;
  }

  redis::Reply Redis(const std::vector<std::string_view>& argv) {
    auto r = redis::Pool(lr::testing::PatientPool(redis_)).Run(argv);
    EXPECT_TRUE(r.ok()) << r.error().message();
    return r.ok() ? *r : redis::Reply{};
  }

  // Draws a captcha at server i and reads its code where the servers keep it.
  std::string DrawCode(size_t i) {
    EXPECT_EQ(Redis({"KEYS", kCaptchaKeys}).items.size(), 0u);
    auto res = servers_[i]->Get("/v1/admin/login/code");
    EXPECT_EQ(res.status, 200) << res.body;
    auto keys = Redis({"KEYS", kCaptchaKeys});
    if (keys.items.size() != 1) {
      ADD_FAILURE() << "captcha entries: " << keys.items.size();
      return "";
    }
    const std::string& key = keys.items[0].text;
    // It lives the captcha's minute.
    const int64_t left = Redis({"PTTL", key}).integer;
    EXPECT_GT(left, 50000);
    EXPECT_LE(left, 60000);
    return key.substr(std::string(kCaptchaKeys).size() - 1);
  }

  HttpResponse SignIn(size_t i, const std::string& password, const std::string& code) {
    return servers_[i]->Post(
        "/v1/admin/login",
        R"({"username":"admin","password":")" + password + R"(","code":")" + code + R"("})",
        {{"Content-Type", kJson}});
  }

  static void ExpectRefused(const HttpResponse& res, int status, const std::string& message) {
    EXPECT_EQ(res.status, status) << res.body;
    EXPECT_NE(res.body.find("\"message\":\"" + message + "\""), std::string::npos) << res.body;
  }

  redis::Endpoint redis_;
  std::unique_ptr<lr::testing::EngineDb> database_;
  Workdir dirs_[2];
  std::vector<std::unique_ptr<ServerProcess>> servers_;
};

TEST_P(SharedCacheTest, CaptchaAndFailureCounterSpanBothProcesses) {
  // Drawn at A, taken at B (in lower case), then gone for both.
  std::string code = DrawCode(0);
  ASSERT_EQ(code.size(), 6u);
  std::string lower = code;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto ok = SignIn(1, "wxyz.8076", lower);
  ASSERT_EQ(ok.status, 200) << ok.body;
  for (size_t i : {0, 1}) ExpectRefused(SignIn(i, "wxyz.8076", code), 400, "验证码不正确，请重试");
  EXPECT_EQ(Redis({"KEYS", kCaptchaKeys}).items.size(), 0u);

  // Six wrong passwords, three at each: the sixth is still "wrong", then the name is locked at
  // both, the right password included. A failed sign-in leaves the code valid.
  code = DrawCode(1);
  for (int attempt = 1; attempt <= 6; ++attempt) {
    SCOPED_TRACE(attempt);
    ExpectRefused(SignIn(attempt <= 3 ? 0 : 1, "not-the-pass", code), 404, "密码不正确，请重试");
  }
  EXPECT_EQ(Redis({"GET", "lumenreel:login_failure:admin"}).text, "6");
  EXPECT_GT(Redis({"PTTL", "lumenreel:login_failure:admin"}).integer, 86000 * 1000);
  for (size_t i : {0, 1}) {
    ExpectRefused(SignIn(i, "wxyz.8076", code), 400, "密码错误次数达到上限，请24小时后再试");
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, SharedCacheTest, ::testing::ValuesIn(lr::testing::AllEngines()),
                         lr::testing::EngineNamer());

// A server of its own, so that these cases run beside those above.
class SharedCacheRaceTest : public SharedCacheTest {
 protected:
  void SetUp() override {
    if (auto why = lr::testing::MissingRedisServer(); !why.empty()) GTEST_SKIP() << why;
    SharedCacheTest::SetUp();
  }
  redis::Endpoint ChooseRedis() override {
    own_ = std::make_unique<lr::testing::PrivateRedis>();
    return own_->Endpoint();
  }
  std::unique_ptr<lr::testing::PrivateRedis> own_;
};

TEST_P(SharedCacheRaceTest, SignInsAtOnceTakeOneCodeOnceAndGetNoMoreTriesThanTheLimit) {
  // Each sign-in on its own thread, all sent together; answers by status and message.
  const auto at_once = [&](const std::vector<size_t>& servers, const std::string& password,
                           const std::string& code) {
    std::vector<HttpResponse> answers(servers.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < servers.size(); ++i) {
      threads.emplace_back([&, i] { answers[i] = SignIn(servers[i], password, code); });
    }
    for (auto& t : threads) t.join();
    std::map<std::string, int> seen;
    for (const auto& a : answers) {
      const auto at = a.body.find("\"message\":\"");
      ++seen[std::to_string(a.status) + " " +
             (a.status == 200 || at == std::string::npos
                  ? ""
                  : a.body.substr(at + 11, a.body.find('"', at + 11) - at - 11))];
    }
    return seen;
  };
  // One signs in. A try counts towards the limit until its password is found right, so beyond
  // six at once the last may find the limit reached; the others find the code consumed.
  const auto expect_once = [&](const std::map<std::string, int>& seen) {
    std::map<std::string, int> rest = seen;
    EXPECT_EQ(rest["200 "], 1);
    EXPECT_LE(rest["400 密码错误次数达到上限，请24小时后再试"], 2);
    rest.erase("200 ");
    rest.erase("400 密码错误次数达到上限，请24小时后再试");
    rest.erase("400 验证码不正确，请重试");
    EXPECT_TRUE(rest.empty()) << rest.begin()->first;
  };
  // Four at each process, then all eight at one.
  expect_once(at_once({0, 1, 0, 1, 0, 1, 0, 1}, "wxyz.8076", DrawCode(0)));
  expect_once(at_once(std::vector<size_t>(8, 1), "wxyz.8076", DrawCode(1)));
  // The losers' tries were not failures.
  EXPECT_EQ(Redis({"EXISTS", "lumenreel:login_failure:admin"}).integer, 0);

  // Thirty wrong passwords at once, half at each: six are checked, the rest find the lock.
  std::vector<size_t> halves;
  for (size_t i = 0; i < 30; ++i) halves.push_back(i % 2);
  const std::map<std::string, int> limited = {{"404 密码不正确，请重试", 6},
                                              {"400 密码错误次数达到上限，请24小时后再试", 24}};
  EXPECT_EQ(at_once(halves, "not-the-pass", DrawCode(0)), limited);
  EXPECT_EQ(Redis({"GET", "lumenreel:login_failure:admin"}).text, "6");
}

INSTANTIATE_TEST_SUITE_P(Engines, SharedCacheRaceTest,
                         ::testing::ValuesIn(lr::testing::AllEngines()),
                         lr::testing::EngineNamer());

TEST(SharedCacheStartTest, ARedisThatDoesNotAnswerStopsTheStart) {
  Workdir dir;
  ServerConfig cfg;
  cfg.redis_address = "127.0.0.1:9";  // nothing listens on the discard port
  cfg.redis_password = "never-shown-pass";
  dir.Write("configs/config.yaml", RenderConfig(cfg));
  ServerProcess p(dir, {"-conf", "./configs/config.yaml"});
  auto status = p.Wait();
  ASSERT_TRUE(status.has_value());
  EXPECT_NE(*status, 0);
  const std::string err = p.Stderr();
  EXPECT_NE(err.find("redis connect failed: redis 127.0.0.1:9: "), std::string::npos) << err;
  EXPECT_EQ(err.find("never-shown"), std::string::npos);
  EXPECT_EQ(p.Stdout().find("never-shown"), std::string::npos);
  EXPECT_EQ(dir.Read("logs/log").find("never-shown"), std::string::npos);
}

TEST(SharedCacheOutageTest, SignInAnswersInTimeWhileRedisIsAwayAndWorksOnceItIsBack) {
  if (auto why = lr::testing::MissingRedisServer(); !why.empty()) GTEST_SKIP() << why;
  lr::testing::PrivateRedis redis;
  Workdir dir;
  ServerConfig cfg;
  cfg.redis_address = redis.Address();
  ServerProcess server = ServerProcess::Start(dir, cfg);
  const auto draw = [&]() -> std::string {
    auto res = server.Get("/v1/admin/login/code");
    EXPECT_EQ(res.status, 200) << res.body;
    auto keys = redis::Pool(lr::testing::PatientPool(redis.Endpoint())).Run({"KEYS", kCaptchaKeys});
    if (!keys.ok() || keys->items.size() != 1) return "";
    return keys->items[0].text.substr(std::string(kCaptchaKeys).size() - 1);
  };
  const auto sign_in = [&](const std::string& code) {
    return server.Post("/v1/admin/login",
                       R"({"username":"admin","password":"wxyz.8076","code":")" + code + R"("})",
                       {{"Content-Type", kJson}});
  };
  const std::string code = draw();
  ASSERT_EQ(code.size(), 6u);

  // A call to Redis gives up after 500 ms. The bound leaves room for a busy machine and still
  // tells that limit from a hang or from the start-up's patience of 5 s.
  constexpr auto kInTime = std::chrono::seconds(3);
  const auto expect_refused_in_time = [&](const char* state) {
    SCOPED_TRACE(state);
    auto start = std::chrono::steady_clock::now();
    auto res = server.Get("/v1/admin/login/code");
    EXPECT_LT(std::chrono::steady_clock::now() - start, kInTime);
    EXPECT_EQ(res.status, 500) << res.body;
    EXPECT_NE(res.body.find("\"reason\":\"SYSTEM_ERROR\""), std::string::npos) << res.body;
    start = std::chrono::steady_clock::now();
    res = sign_in(code);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kInTime);
    EXPECT_EQ(res.status, 400) << res.body;
    EXPECT_NE(res.body.find("验证码不正确，请重试"), std::string::npos) << res.body;
  };
  redis.Pause();
  expect_refused_in_time("frozen");
  redis.Kill();
  expect_refused_in_time("down");

  // Back, empty: a new code signs in, and the server lived through it all.
  ASSERT_TRUE(redis.Start());
  auto ok = sign_in(draw());
  EXPECT_EQ(ok.status, 200) << ok.body;
}

}  // namespace
}  // namespace lr::e2e
