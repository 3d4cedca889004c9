// Sign-in over the Redis cache: while the server is down or frozen every answer is the
// captcha's refusal or a system error, each within a second, and sign-in works again once the
// server is back.
#include <chrono>
#include <functional>

#include "common/redis/pool.h"
#include "internal/data/memory_cache.h"
#include "internal/data/redis_cache.h"
#include "internal/xerror/xerror.h"
#include "tests/unit/internal/biz/admin/admin_fixture.h"
#include "tests/unit/internal/biz/admin/forwarding_cache.h"
#include "tests/unit/support/redis_server.h"

namespace lr::admintest {
namespace {

using namespace std::chrono_literals;

class RedisSignInTest : public AdminFixture {
 protected:
  void SetUp() override {
    if (auto why = lr::testing::MissingRedisServer(); !why.empty()) GTEST_SKIP() << why;
    AdminFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    server_ = std::make_unique<lr::testing::PrivateRedis>();
    data::RedisCache::Options o;
    o.pool.endpoint = server_->Endpoint();
    cache_ = std::make_unique<data::RedisCache>(o);
    UseCache(*cache_);
  }

  // The answer of op and how long it took.
  template <class Op>
  static auto Timed(Op op, std::chrono::steady_clock::duration& took) {
    const auto start = std::chrono::steady_clock::now();
    auto r = op();
    took = std::chrono::steady_clock::now() - start;
    return r;
  }

  // A call to Redis gives up after 500 ms. The bound leaves room for a busy machine and still
  // tells that limit from a hang.
  static constexpr auto kInTime = std::chrono::seconds(3);

  void ExpectRefusedInTime(const char* state) {
    SCOPED_TRACE(state);
    std::chrono::steady_clock::duration took{};
    auto png = Timed([&] { return usecase_->GetVerificationCode(Ctx()); }, took);
    ASSERT_FALSE(png.ok());
    EXPECT_EQ(png.error().reason(), xerror::SystemErr.Error().reason());
    EXPECT_LT(took, kInTime);

    auto login = Timed(
        [&] {
          return usecase_->AdminLogin(Ctx(), {"admin", kSuperPassword, "AB12CD"});
        },
        took);
    ASSERT_FALSE(login.ok());
    EXPECT_EQ(login.error().message(), "验证码不正确，请重试");
    EXPECT_LT(took, kInTime);
  }

  std::unique_ptr<lr::testing::PrivateRedis> server_;
  std::unique_ptr<data::RedisCache> cache_;
};

TEST_P(RedisSignInTest, SignInAnswersInTimeWhileTheServerIsAwayAndWorksOnceItIsBack) {
  IssueCode("AB12CD");
  server_->Pause();
  ExpectRefusedInTime("frozen");
  server_->Kill();
  ExpectRefusedInTime("down");
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_token"), 0);

  ASSERT_TRUE(server_->Start());
  auto res = SignIn("admin", kSuperPassword);
  ASSERT_TRUE(res.ok()) << res.error().message();
  // The counter lives in the server: six wrong passwords lock the account.
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(SignIn("admin", "wrong-pass").error().message(), "密码不正确，请重试");
  EXPECT_EQ(SignIn("admin", kSuperPassword).error().message(),
            "密码错误次数达到上限，请24小时后再试");
  EXPECT_EQ(*cache_->GetInt(repo::KeySpace::kLoginFailure, "admin"), 6);
}

TEST_P(RedisSignInTest, AServerThatRefusesWritesLetsNoPasswordBeTried) {
  IssueCode("FULL01");
  EXPECT_EQ(usecase_->AdminLogin(Ctx(), {"admin", "wrong-pass", "FULL01"}).error().message(),
            "密码不正确，请重试");
  // Full, and keeping what it holds: every write that needs memory is refused.
  redis::Pool admin(lr::testing::PatientPool(server_->Endpoint()));
  ASSERT_TRUE(admin.Run({"CONFIG", "SET", "maxmemory-policy", "noeviction"}).ok());
  ASSERT_TRUE(admin.Run({"CONFIG", "SET", "maxmemory", "1mb"}).ok());
  const std::string filler(64 * 1024, 'x');
  bool full = false;
  for (int i = 0; i < 1000 && !full; ++i) {
    auto r = admin.Run({"SET", "filler:" + std::to_string(i), filler});
    full = !r.ok() && r.error().message().find("OOM") != std::string::npos;
  }
  ASSERT_TRUE(full);

  for (const char* password : {"wrong-pass", kSuperPassword}) {
    for (int i = 0; i < 20; ++i) {
      SCOPED_TRACE(std::string(password) + " " + std::to_string(i));
      auto res = usecase_->AdminLogin(Ctx(), {"admin", password, "FULL01"});
      ASSERT_FALSE(res.ok());
      EXPECT_EQ(res.error().message(), "系统内部错误");
    }
  }
  EXPECT_EQ(*cache_->GetInt(repo::KeySpace::kLoginFailure, "admin"), 1);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_token"), 0);

  // With room again, the code is still there and the right password signs in.
  ASSERT_TRUE(admin.Run({"CONFIG", "SET", "maxmemory", "0"}).ok());
  auto res = usecase_->AdminLogin(Ctx(), {"admin", kSuperPassword, "FULL01"});
  EXPECT_TRUE(res.ok()) << res.error().message();
}

// A memory cache whose chosen operations fail, as a server failing between two calls would.
class FailingCache final : public ForwardingCache {
 public:
  FailingCache() : ForwardingCache(memory_) {}
  bool fail_get_int = false, fail_increment = false, fail_delete = false, fail_take = false;

  Result<std::optional<int64_t>> GetInt(repo::KeySpace s, std::string_view k) const override {
    if (fail_get_int) return Error::Plain("redis: timed out");
    return inner_.GetInt(s, k);
  }
  Error Delete(repo::KeySpace s, std::string_view k) override {
    if (fail_delete) return Error::Plain("redis: timed out");
    return inner_.Delete(s, k);
  }
  Result<int64_t> Increment(repo::KeySpace s, std::string_view k, int64_t d,
                            std::optional<Duration> l = std::nullopt) override {
    if (fail_increment) return Error::Plain("redis: timed out");
    return inner_.Increment(s, k, d, l);
  }
  Result<int64_t> IncrementBelow(repo::KeySpace s, std::string_view k, int64_t limit,
                                 std::optional<Duration> l = std::nullopt) override {
    if (fail_increment) return Error::Plain("redis: timed out");
    return inner_.IncrementBelow(s, k, limit, l);
  }
  Result<std::optional<Duration>> Take(repo::KeySpace s, std::string_view k) override {
    if (fail_take) return Error::Plain("redis: timed out");
    return inner_.Take(s, k);
  }

 private:
  static data::MemoryCache::Options NoSweep() {
    data::MemoryCache::Options o;
    o.sweep_interval = {};
    return o;
  }
  data::MemoryCache memory_{NoSweep()};
};

using PartlyFailingCacheTest = AdminFixture;

TEST_P(PartlyFailingCacheTest, ACountThatCannotBeReadLetsNoGuessThrough) {
  FailingCache cache;
  UseCache(cache);
  struct Case {
    const char* name;
    bool get_int, increment, del, take;
    const char* password;
    const char* answer;  // empty: signed in
  };
  const Case cases[] = {
      {"count unreadable, right password", true, false, false, false, kSuperPassword,
       "系统内部错误"},
      {"count unreadable, wrong password", true, false, false, false, "wrong-pass", "系统内部错误"},
      // A try that cannot be counted is not checked: the limit holds while writes fail.
      {"count not raised, wrong password", false, true, false, false, "wrong-pass", "系统内部错误"},
      {"count not raised, right password", false, true, false, false, kSuperPassword,
       "系统内部错误"},
      {"code not taken", false, false, false, true, kSuperPassword, "系统内部错误"},
      {"count not removed", false, false, true, false, kSuperPassword, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cache.fail_get_int = c.get_int;
    cache.fail_increment = c.increment;
    cache.fail_delete = c.del;
    cache.fail_take = c.take;
    auto res = SignIn("admin", c.password);
    if (*c.answer == '\0') {
      EXPECT_TRUE(res.ok()) << res.error().message();
    } else {
      ASSERT_FALSE(res.ok());
      EXPECT_EQ(res.error().message(), c.answer);
      // A refused try that was not a wrong password leaves no count.
      cache.fail_get_int = cache.fail_increment = cache.fail_delete = cache.fail_take = false;
      EXPECT_EQ(usecase_->AdminLonginIsMaxNum("admin"), 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, PartlyFailingCacheTest, ::testing::Values(db::Dialect::kSqlite),
                         lr::testing::EngineNamer());

INSTANTIATE_TEST_SUITE_P(Engines, RedisSignInTest, ::testing::Values(db::Dialect::kSqlite),
                         lr::testing::EngineNamer());

}  // namespace
}  // namespace lr::admintest
