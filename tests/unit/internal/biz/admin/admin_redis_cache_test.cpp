// Sign-in over the Redis cache: while the server is down or frozen every answer is the
// captcha's refusal or a system error, each within a second, and sign-in works again once the
// server is back.
#include <chrono>
#include <functional>

#include "internal/data/memory_cache.h"
#include "internal/data/redis_cache.h"
#include "internal/xerror/xerror.h"
#include "tests/unit/internal/biz/admin/admin_fixture.h"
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

// A memory cache whose chosen operations fail, as a server failing between two calls would.
class FailingCache final : public repo::Cache {
 public:
  bool fail_get_int = false, fail_increment = false, fail_delete = false;

  Error Set(repo::KeySpace s, std::string_view k, Value v,
            std::optional<Duration> l = std::nullopt) override {
    return inner_.Set(s, k, std::move(v), l);
  }
  Result<bool> Add(repo::KeySpace s, std::string_view k, Value v,
                   std::optional<Duration> l = std::nullopt) override {
    return inner_.Add(s, k, std::move(v), l);
  }
  Result<std::optional<Value>> Get(repo::KeySpace s, std::string_view k) const override {
    return inner_.Get(s, k);
  }
  Result<std::optional<int64_t>> GetInt(repo::KeySpace s, std::string_view k) const override {
    if (fail_get_int) return Error::Plain("redis: timed out");
    return inner_.GetInt(s, k);
  }
  Result<std::optional<std::string>> GetText(repo::KeySpace s, std::string_view k) const override {
    return inner_.GetText(s, k);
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

 private:
  static data::MemoryCache::Options NoSweep() {
    data::MemoryCache::Options o;
    o.sweep_interval = {};
    return o;
  }
  data::MemoryCache inner_{NoSweep()};
};

using PartlyFailingCacheTest = AdminFixture;

TEST_P(PartlyFailingCacheTest, ACountThatCannotBeReadLetsNoGuessThrough) {
  FailingCache cache;
  UseCache(cache);
  struct Case {
    const char* name;
    bool get_int, increment, del;
    const char* password;
    const char* answer;  // empty: signed in
  };
  const Case cases[] = {
      {"count unreadable, right password", true, false, false, kSuperPassword, "系统内部错误"},
      {"count unreadable, wrong password", true, false, false, "wrong-pass", "系统内部错误"},
      {"count not written", false, true, false, "wrong-pass", "密码不正确，请重试"},
      {"code and count not removed", false, false, true, kSuperPassword, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cache.fail_get_int = c.get_int;
    cache.fail_increment = c.increment;
    cache.fail_delete = c.del;
    auto res = SignIn("admin", c.password);
    if (*c.answer == '\0') {
      EXPECT_TRUE(res.ok()) << res.error().message();
    } else {
      ASSERT_FALSE(res.ok());
      EXPECT_EQ(res.error().message(), c.answer);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, PartlyFailingCacheTest, ::testing::Values(db::Dialect::kSqlite),
                         lr::testing::EngineNamer());

INSTANTIATE_TEST_SUITE_P(Engines, RedisSignInTest, ::testing::Values(db::Dialect::kSqlite),
                         lr::testing::EngineNamer());

}  // namespace
}  // namespace lr::admintest
