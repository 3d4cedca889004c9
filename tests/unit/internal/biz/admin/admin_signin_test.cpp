// Captcha and sign-in: the order of the checks, the failure counter and its lock, the token and
// its stored digest, and what a refused sign-in leaves as it was.
#include <atomic>
#include <ctime>
#include <thread>

#include "common/encrypt/digest.h"
#include "internal/util/token/jwt.h"
#include "tests/unit/internal/biz/admin/admin_fixture.h"
#include "tests/unit/support/wait.h"

namespace lr::admintest {
namespace {

using SignInTest = AdminFixture;

constexpr char kWrongPassword[] = "not-the-password";
constexpr char kLocked[] = "密码错误次数达到上限，请24小时后再试";
constexpr char kWrong[] = "密码不正确，请重试";
constexpr char kBadCode[] = "验证码不正确，请重试";

Ctx FromClient() {
  auto t = std::make_shared<Transport>();
  t->headers.emplace("x-forwarded-for", "203.0.113.9");
  t->remote_addr = "127.0.0.1:40000";
  return Ctx().WithTransport(t);
}

TEST_P(SignInTest, SignInIssuesATokenWhoseDigestIsStoredAndRecordsTheLogin) {
  const int64_t id = SuperId();
  IssueCode("AB12CD");
  auto res = usecase_->AdminLogin(FromClient(), {"admin", kSuperPassword, "ab12cd"});
  ASSERT_TRUE(res.ok()) << res.error().message();

  auto verified = util::VerifyJwtToken(res->token, kJwtKey, std::time(nullptr));
  EXPECT_EQ(verified.failure, util::JwtFailure::kNone);
  EXPECT_EQ(verified.claims.jti, std::to_string(id));

  // One row, holding the digest and not the token.
  auto tokens = Rows("SELECT f_token, f_admin_id FROM t_token");
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(std::get<std::string>(tokens[0][0]), encrypt::Sha256Hex(res->token));
  EXPECT_EQ(std::get<int64_t>(tokens[0][1]), id);
  EXPECT_TRUE(Stored(res->token));
  EXPECT_FALSE(Stored(encrypt::Sha256Hex(res->token)));

  // The reply and the account carry this sign-in's client and time.
  EXPECT_EQ(res->admin.id, id);
  EXPECT_EQ(res->admin.last_ip, "203.0.113.9");
  EXPECT_GT(res->admin.last_login_time, 0);
  EXPECT_EQ(Int("SELECT f_last_login_time FROM t_admin WHERE f_id = " + std::to_string(id)),
            res->admin.last_login_time);
  auto records = Rows("SELECT f_admin_id, f_username, f_login_ip FROM t_admin_login_record");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(std::get<int64_t>(records[0][0]), id);
  EXPECT_EQ(std::get<std::string>(records[0][1]), "admin");
  EXPECT_EQ(std::get<std::string>(records[0][2]), "203.0.113.9");

  // The code was consumed.
  auto again = usecase_->AdminLogin(Ctx(), {"admin", kSuperPassword, "AB12CD"});
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().message(), kBadCode);
}

TEST_P(SignInTest, CaptchaRules) {
  // A failed sign-in leaves the code valid.
  IssueCode("XY34ZW");
  auto failed = usecase_->AdminLogin(Ctx(), {"admin", kWrongPassword, "XY34ZW"});
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message(), kWrong);
  EXPECT_TRUE(usecase_->AdminLogin(Ctx(), {"admin", kSuperPassword, "xy34zw"}).ok());

  // A live code is never handed out twice.
  IssueCode("QQ11QQ");
  ASSERT_TRUE(usecase_->AdminLogin(Ctx(), {"admin", kSuperPassword, "QQ11QQ"}).ok());
  IssueCode("RR22RR");
  auto twice = usecase_->GetVerificationCode(Ctx());
  ASSERT_FALSE(twice.ok());
  EXPECT_EQ(twice.error().reason(), "SYSTEM_ERROR");
  EXPECT_EQ(twice.error().message(), "系统内部错误");

  // A code never issued; and a wrong code is reported ahead of the lock.
  for (int i = 0; i < 6; ++i) (void)SignIn("admin", kWrongPassword);
  auto locked_with_bad_code = usecase_->AdminLogin(Ctx(), {"admin", kSuperPassword, "NEVER1"});
  ASSERT_FALSE(locked_with_bad_code.ok());
  EXPECT_EQ(locked_with_bad_code.error().reason(), "INVALID_PARAMETER");
  EXPECT_EQ(locked_with_bad_code.error().message(), kBadCode);
}

TEST_P(SignInTest, TheSixthWrongPasswordLocksTheUserNameAndSuccessClearsTheCounter) {
  const int64_t id = AddAccount("oper_1");
  for (int i = 1; i <= 6; ++i) {
    auto res = SignIn("oper_1", kWrongPassword);
    ASSERT_FALSE(res.ok());
    EXPECT_EQ(res.error().message(), kWrong) << i;
    EXPECT_EQ(usecase_->AdminLonginIsMaxNum("oper_1"), i);
  }
  // Locked, even with the right password; nothing further is counted.
  for (const char* password : {kInitialPassword, kWrongPassword}) {
    auto res = SignIn("oper_1", password);
    ASSERT_FALSE(res.ok());
    EXPECT_EQ(res.error().reason(), "REQUEST_ERROR");
    EXPECT_EQ(res.error().message(), kLocked);
  }
  EXPECT_EQ(usecase_->AdminLonginIsMaxNum("oper_1"), 6);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_token WHERE f_admin_id = " + std::to_string(id)), 0);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_admin_login_record"), 0);
  // The counter belongs to the user name as typed, not to the account.
  EXPECT_EQ(usecase_->AdminLonginIsMaxNum("OPER_1"), 0);

  // Below the lock, a success removes the counter; the next wrong password counts from 1.
  const int64_t other = AddAccount("oper_2");
  for (int i = 0; i < 5; ++i) (void)SignIn("oper_2", kWrongPassword);
  auto ok = SignIn("oper_2", kInitialPassword);
  ASSERT_TRUE(ok.ok()) << ok.error().message();
  EXPECT_EQ(ok->admin.id, other);
  EXPECT_EQ(usecase_->AdminLonginIsMaxNum("oper_2"), 0);
  (void)SignIn("oper_2", kWrongPassword);
  EXPECT_EQ(usecase_->AdminLonginIsMaxNum("oper_2"), 1);
}

TEST_P(SignInTest, ParallelWrongPasswordsAreEachCounted) {
  AddAccount("oper_1");
  constexpr int kThreads = 16;
  std::vector<std::string> codes;
  for (int i = 0; i < kThreads; ++i) {
    codes.push_back("P" + std::to_string(10000 + i));
    IssueCode(codes.back());
  }
  std::atomic<int> ready{0}, wrong{0}, locked{0}, other{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      ++ready;
      // All threads start together; the limit only guards against a thread that never comes.
      const auto until = std::chrono::steady_clock::now() + lr::testing::kWaitLimit;
      while (ready.load() < kThreads && std::chrono::steady_clock::now() < until) {
        std::this_thread::yield();
      }
      auto res = usecase_->AdminLogin(Ctx(), {"oper_1", kWrongPassword, codes[i]});
      if (res.ok())
        ++other;
      else if (res.error().message() == kWrong)
        ++wrong;
      else if (res.error().message() == kLocked)
        ++locked;
      else
        ++other;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(other.load(), 0);
  EXPECT_EQ(wrong.load() + locked.load(), kThreads);
  // No count is lost: every answered wrong password is in the counter, and no more than six
  // were checked.
  EXPECT_EQ(usecase_->AdminLonginIsMaxNum("oper_1"), wrong.load());
  EXPECT_EQ(wrong.load(), 6);
}

TEST_P(SignInTest, OnlyTheStoredNameItselfSignsIn) {
  // Names some engines' comparisons take for "admin"; the longest is the longest allowed.
  const std::string names[] = {"admin ", "admin    ", "admin" + std::string(13, ' '), "ADMIN",
                               "Admin"};
  const auto expect_unknown = [&](const char* state) {
    for (const std::string& name : names) {
      SCOPED_TRACE(std::string(state) + " '" + name + "'");
      auto res = SignIn(name, kSuperPassword);
      ASSERT_FALSE(res.ok());
      EXPECT_EQ(res.error().reason(), "RESOURCE_NOT_FOUND");
      EXPECT_EQ(res.error().message(), "账号不存在");
      EXPECT_EQ(usecase_->AdminLonginIsMaxNum(name), 0);
    }
    EXPECT_EQ(Int("SELECT COUNT(*) FROM t_token"), 0);
  };
  expect_unknown("open");
  // No other spelling walks around the lock of the account.
  for (int i = 0; i < 6; ++i) (void)SignIn("admin", kWrongPassword);
  ASSERT_EQ(SignIn("admin", kSuperPassword).error().message(), kLocked);
  expect_unknown("locked");
}

TEST_P(SignInTest, RefusedAccountsCountNothing) {
  AddAccount("oper_off", 2);
  struct Case {
    const char* user_name;
    const char* password;
    const char* reason;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"oper_off", kWrongPassword, "REQUEST_ERROR", "账号已被禁用"},
      {"oper_off", kInitialPassword, "REQUEST_ERROR", "账号已被禁用"},
      {"nobody", kWrongPassword, "RESOURCE_NOT_FOUND", "账号不存在"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.user_name) + "/" + c.password);
    auto res = SignIn(c.user_name, c.password);
    ASSERT_FALSE(res.ok());
    EXPECT_EQ(res.error().reason(), c.reason);
    EXPECT_EQ(res.error().message(), c.message);
    EXPECT_EQ(usecase_->AdminLonginIsMaxNum(c.user_name), 0);
  }
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_token"), 0);
}

TEST_P(SignInTest, ATokenThatCannotBeStoredFailsTheSignInAndChangesNothing) {
  const int64_t id = SuperId();
  Exec("ALTER TABLE t_token RENAME TO t_token_away");
  IssueCode("DB0ERR");
  auto res = usecase_->AdminLogin(Ctx(), {"admin", kSuperPassword, "DB0ERR"});
  ASSERT_FALSE(res.ok());
  EXPECT_EQ(res.error().reason(), "DB_OPERATION_ERROR");
  EXPECT_TRUE(Logged("t_token"));
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_admin_login_record"), 0);
  EXPECT_EQ(Int("SELECT f_last_login_time FROM t_admin WHERE f_id = " + std::to_string(id)), 0);

  // While the table cannot be read the lookup fails: no token is taken for withdrawn.
  EXPECT_FALSE(usecase_->TokenIsExist(Ctx(), "whatever").ok());

  // The code was not consumed: with the table back, the same code signs in.
  Exec("ALTER TABLE t_token_away RENAME TO t_token");
  EXPECT_TRUE(usecase_->AdminLogin(Ctx(), {"admin", kSuperPassword, "DB0ERR"}).ok());
}

TEST_P(SignInTest, ATokenAlreadyStoredStillSignsIn) {
  // Two sign-ins within one second get the same token text; the second finds its row stored.
  const int64_t id = SuperId();
  const int64_t now = std::time(nullptr);
  for (int64_t t = now - 1; t <= now + 60; ++t) {
    auto token = util::GenJwtToken(std::to_string(id), kJwtKey, t);
    ASSERT_TRUE(token.ok());
    Exec("INSERT INTO t_token (f_token, f_admin_id, f_created_at) VALUES ('" +
         encrypt::Sha256Hex(*token) + "', " + std::to_string(id) + ", 1)");
  }
  auto res = SignIn("admin", kSuperPassword);
  ASSERT_TRUE(res.ok()) << res.error().message();
  EXPECT_TRUE(Stored(res->token));
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_token"), 62);
}

LR_ENGINE_SUITE(SignInTest);

}  // namespace
}  // namespace lr::admintest
