// Sign-ins at the same moment, held together at the worst step by a gate in the cache: one
// captcha code signs in once however many use it at once, and parallel wrong passwords get no
// more checks than the limit allows, over the memory cache and over Redis.
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "internal/data/redis_cache.h"
#include "tests/unit/internal/biz/admin/admin_fixture.h"
#include "tests/unit/internal/biz/admin/forwarding_cache.h"
#include "tests/unit/support/redis_server.h"
#include "tests/unit/support/wait.h"

namespace lr::admintest {
namespace {

constexpr char kWrongPassword[] = "not-the-password";
constexpr char kLocked[] = "密码错误次数达到上限，请24小时后再试";
constexpr char kWrong[] = "密码不正确，请重试";
constexpr char kBadCode[] = "验证码不正确，请重试";

// Lets callers on only once all of them have come (or the wait limit has passed).
class Gate {
 public:
  explicit Gate(int parties) : parties_(parties) {}
  void Arrive() {
    std::unique_lock<std::mutex> lock(mu_);
    if (++arrived_ >= parties_) {
      opened_.notify_all();
      return;
    }
    opened_.wait_for(lock, lr::testing::kWaitLimit, [&] { return arrived_ >= parties_; });
  }

 private:
  const int parties_;
  std::mutex mu_;
  int arrived_ = 0;  // guarded by mu_
  std::condition_variable opened_;
};

// Holds every sign-in after it has read the captcha or the failure count, until all have.
class GatedCache final : public ForwardingCache {
 public:
  using ForwardingCache::ForwardingCache;
  Gate* after_code_read = nullptr;
  Gate* after_count_read = nullptr;

  Result<std::optional<Value>> Get(repo::KeySpace s, std::string_view k) const override {
    auto r = inner_.Get(s, k);
    if (s == repo::KeySpace::kCaptcha && after_code_read) after_code_read->Arrive();
    return r;
  }
  Result<std::optional<int64_t>> GetInt(repo::KeySpace s, std::string_view k) const override {
    auto r = inner_.GetInt(s, k);
    if (s == repo::KeySpace::kLoginFailure && after_count_read) after_count_read->Arrive();
    return r;
  }
};

struct Answers {
  int ok = 0;
  std::map<std::string, int> refused;  // by message
};

class SignInRaceTest : public AdminFixture {
 protected:
  // The cache the gate sits in front of.
  virtual repo::Cache& Inner() { return data_->GetCache(); }

  // Runs the sign-ins at once through the gated cache.
  Answers AllAtOnce(GatedCache& cache, const std::vector<repo::LoginCmd>& cmds) {
    UseCache(cache);
    std::mutex mu;
    Answers answers;
    std::vector<std::thread> threads;
    for (const auto& cmd : cmds) {
      threads.emplace_back([&, cmd] {
        auto res = usecase_->AdminLogin(Ctx(), cmd);
        std::lock_guard<std::mutex> lock(mu);
        if (res.ok())
          ++answers.ok;
        else
          ++answers.refused[res.error().message()];
      });
    }
    for (auto& t : threads) t.join();
    return answers;
  }

  void OneCodeSignsInOnce() {
    constexpr int kSignIns = 8;
    IssueCode("RACE01");
    GatedCache cache(Inner());
    Gate gate(kSignIns);
    cache.after_code_read = &gate;
    const auto answers = AllAtOnce(
        cache, std::vector<repo::LoginCmd>(kSignIns, {"admin", kSuperPassword, "race01"}));
    EXPECT_EQ(answers.ok, 1);
    // A try counts towards the limit until its password is found right, so beyond six at once
    // the last may find the limit reached; the others find the code consumed.
    auto refused = answers.refused;
    EXPECT_LE(refused[kLocked], kSignIns - biz::AdminUseCase::kMaxLoginFailures);
    EXPECT_EQ(refused[kBadCode] + refused[kLocked], kSignIns - 1);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM t_admin_login_record"), 1);
    // The losers' tries were not failures, and the code is gone.
    EXPECT_EQ(usecase_->AdminLonginIsMaxNum("admin"), 0);
    EXPECT_EQ(usecase_->AdminLogin(Ctx(), {"admin", kSuperPassword, "RACE01"}).error().message(),
              kBadCode);
  }

  void ParallelWrongPasswordsGetNoMoreChecksThanTheLimit() {
    constexpr int kSignIns = 30;
    IssueCode("RACE02");  // a failed sign-in leaves the code for the next
    GatedCache cache(Inner());
    Gate gate(kSignIns);
    cache.after_count_read = &gate;
    const auto answers = AllAtOnce(
        cache, std::vector<repo::LoginCmd>(kSignIns, {"admin", kWrongPassword, "RACE02"}));
    EXPECT_EQ(answers.ok, 0);
    EXPECT_EQ(answers.refused.size(), 2u);
    EXPECT_EQ(answers.refused.count(kWrong) ? answers.refused.at(kWrong) : 0,
              biz::AdminUseCase::kMaxLoginFailures);
    EXPECT_EQ(answers.refused.count(kLocked) ? answers.refused.at(kLocked) : 0,
              kSignIns - biz::AdminUseCase::kMaxLoginFailures);
    EXPECT_EQ(usecase_->AdminLonginIsMaxNum("admin"), biz::AdminUseCase::kMaxLoginFailures);
    UseCache(Inner());
    EXPECT_EQ(usecase_->AdminLogin(Ctx(), {"admin", kSuperPassword, "RACE02"}).error().message(),
              kLocked);
  }
};

TEST_P(SignInRaceTest, OneCodeSignsInOnce) {
  OneCodeSignsInOnce();
}

TEST_P(SignInRaceTest, ParallelWrongPasswordsGetNoMoreChecksThanTheLimit) {
  ParallelWrongPasswordsGetNoMoreChecksThanTheLimit();
}

LR_ENGINE_SUITE(SignInRaceTest);

// The same over the shared Redis server, as several processes would use it.
class RedisSignInRaceTest : public SignInRaceTest {
 protected:
  void SetUp() override {
    if (auto why = lr::testing::MissingRedis(); !why.empty()) GTEST_SKIP() << why;
    SignInRaceTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    data::RedisCache::Options o;
    // What is tested is that one step, not the product's short time-outs on a busy machine.
    o.pool = lr::testing::PatientPool(lr::testing::SharedRedis());
    o.key_prefix = lr::testing::UniqueRedisPrefix();
    redis_ = std::make_unique<data::RedisCache>(o);
    UseCache(*redis_);
  }
  repo::Cache& Inner() override { return *redis_; }

  std::unique_ptr<data::RedisCache> redis_;
};

TEST_P(RedisSignInRaceTest, OneCodeSignsInOnce) {
  OneCodeSignsInOnce();
}

TEST_P(RedisSignInRaceTest, ParallelWrongPasswordsGetNoMoreChecksThanTheLimit) {
  ParallelWrongPasswordsGetNoMoreChecksThanTheLimit();
}

INSTANTIATE_TEST_SUITE_P(Engines, RedisSignInRaceTest, ::testing::Values(db::Dialect::kSqlite),
                         lr::testing::EngineNamer());

}  // namespace
}  // namespace lr::admintest
