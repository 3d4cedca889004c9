// Account operations: the protected super admin, the guards on one's own account, token
// revocation, the listings and the nightly purge.
#include <cstdlib>
#include <ctime>
#include <functional>

#include "common/encrypt/digest.h"
#include "internal/biz/purge_cutoff.h"
#include "tests/unit/internal/biz/admin/admin_fixture.h"

namespace lr::admintest {
namespace {

// Tests run against a real account table through the fixture's use case, and read the stored rows
// directly so that a wrong answer from the code under test cannot hide a wrong write.
class AccountsTest : public AdminFixture {
 protected:
  // Gives the stored hash, or an empty string when the account has no row.
  std::string PasswordOf(int64_t id) {
    auto rows = Rows("SELECT f_password FROM t_admin WHERE f_id = " + std::to_string(id));
    return rows.empty() ? "" : std::get<std::string>(rows[0][0]);
  }
};

TEST_P(AccountsTest, TheSuperAdminAndOnesOwnAccountAreGuarded) {
  const int64_t super = SuperId();
  const int64_t other = AddAccount("oper_1");
  struct Case {
    const char* name;
    std::function<Error()> run;
    const char* reason;  // empty: allowed
    const char* message;
  };
  // The cases run in order on the same two accounts. Status 1 is enabled and 2 is disabled. The
  // allowed cases come last because the final one changes the super admin's password, which would
  // spoil the use of the old one before it.
  const std::vector<Case> cases = {
      {"update super by himself",
       [&] {
         return usecase_->UpdateAdmin(As(super), {super, "note", 1});
       },
       "REQUEST_PARAMETER_ERROR", "超级管理员不支持修改"},
      {"disable super by another",
       [&] {
         return usecase_->UpdateAdmin(As(other), {super, "", 2});
       },
       "REQUEST_PARAMETER_ERROR", "超级管理员不支持修改"},
      {"delete super", [&] { return usecase_->DeleteAdmin(As(other), super); },
       "REQUEST_PARAMETER_ERROR", "超级管理员不支持删除"},
      {"reset super by another",
       [&] {
         return usecase_->RestPassword(As(other), {super, "taken-over"});
       },
       "AUTHENTICATION_ERROR", "无法操作超级管理员"},
      {"disable oneself",
       [&] {
         return usecase_->UpdateAdmin(As(other), {other, "", 2});
       },
       "REQUEST_PARAMETER_ERROR", "不能禁用自己"},
      {"delete oneself", [&] { return usecase_->DeleteAdmin(As(other), other); },
       "REQUEST_PARAMETER_ERROR", "不能删除自己"},
      {"missing account",
       [&] {
         return usecase_->UpdateAdmin(As(super), {987654321, "", 1});
       },
       "RESOURCE_NOT_FOUND", "该管理员不存在"},
      // Allowed:
      {"own remark",
       [&] {
         return usecase_->UpdateAdmin(As(other), {other, "mine", 1});
       },
       "", ""},
      {"super resets his own",
       [&] {
         return usecase_->RestPassword(As(super), {super, kSuperPassword});
       },
       "", ""},
      {"super's password with the old one, by another",
       [&] {
         // Caller and target differ here: unlike a reset, this path accepts another caller who
         // supplies the correct old password.
         return usecase_->UpdatePassword(As(other),
                                         {super, kSuperPassword, "Super-Pass-2", "Super-Pass-2"});
       },
       "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The super admin's entire row is taken before each call, so a refusal that still touched some
    // column would show.
    const auto before = Rows("SELECT * FROM t_admin WHERE f_id = " + std::to_string(super));
    Error err = c.run();
    if (*c.reason == '\0') {
      EXPECT_FALSE(err) << err.message();
      continue;
    }
    ASSERT_TRUE(err);
    EXPECT_EQ(err.reason(), c.reason);
    EXPECT_EQ(err.message(), c.message);
    EXPECT_EQ(Rows("SELECT * FROM t_admin WHERE f_id = " + std::to_string(super)), before);
  }
  // Confirms that the last allowed case really wrote the new password, stored as its MD5 hash.
  EXPECT_EQ(PasswordOf(super), encrypt::Md5Encrypt("Super-Pass-2"));
  // Rows with a deletion time of 0 are live. Both accounts must still be there after the two
  // refused deletions.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_admin WHERE f_deleted_at = 0"), 2);
}

TEST_P(AccountsTest, DisableResetAndDeleteRevokeTokensWhileOtherChangesKeepThem) {
  const int64_t super = SuperId();
  struct Case {
    const char* name;
    std::function<Error(int64_t id)> run;
    bool revokes;
  };
  // A case revokes tokens when access is taken away or the password is replaced without the old
  // one. The owner's own change with the old password keeps existing sessions, as does an edit
  // that leaves the account enabled.
  const std::vector<Case> cases = {
      {"disable",
       [&](int64_t id) {
         return usecase_->UpdateAdmin(As(super), {id, "", 2});
       },
       true},
      {"enable and note",
       [&](int64_t id) {
         return usecase_->UpdateAdmin(As(super), {id, "note", 1});
       },
       false},
      {"reset",
       [&](int64_t id) {
         return usecase_->RestPassword(As(super), {id, "fresh-pass"});
       },
       true},
      {"change with the old password",
       [&](int64_t id) {
         return usecase_->UpdatePassword(As(id),
                                         {id, kInitialPassword, "fresh-pass", "fresh-pass"});
       },
       false},
      {"delete", [&](int64_t id) { return usecase_->DeleteAdmin(As(super), id); }, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh account for each case keeps one revocation from affecting the next. The counter also
    // makes the login record ids unique, starting at 1001.
    const std::string name = "oper_" + std::to_string(++n);
    const int64_t id = AddAccount(name);
    // Two tokens show that revocation covers the account's sessions together, and the super
    // admin's token shows that it stops at that account.
    ASSERT_FALSE(repo_->CreateToken(Ctx(), name + "-a", id));
    ASSERT_FALSE(repo_->CreateToken(Ctx(), name + "-b", id));
    ASSERT_FALSE(repo_->CreateToken(Ctx(), name + "-super", super));
    Exec("INSERT INTO t_admin_login_record (f_id, f_admin_id, f_username, f_login_time) VALUES (" +
         std::to_string(1000 + n) + ", " + std::to_string(id) + ", '" + name + "', 5)");

    Error err = c.run(id);
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(Stored(name + "-a"), !c.revokes);
    EXPECT_EQ(Stored(name + "-b"), !c.revokes);
    EXPECT_TRUE(Stored(name + "-super"));
    // Login records are history and must outlive the tokens, even when the account itself is
    // deleted.
    EXPECT_EQ(
        Int("SELECT COUNT(*) FROM t_admin_login_record WHERE f_admin_id = " + std::to_string(id)),
        1);
  }
  // Enabling a disabled account does not bring its tokens back.
  const int64_t first = IdOf("oper_1");
  ASSERT_FALSE(usecase_->UpdateAdmin(As(super), {first, "", 1}));
  EXPECT_FALSE(Stored("oper_1-a"));
}

// The real repository, but every revocation of an account's tokens fails.
class RevocationFails final : public repo::AdminRepo {
 public:
  // Shares ownership of the wrapped repository, so reads and the remaining writes reach the same
  // database the test inspects.
  explicit RevocationFails(std::shared_ptr<const repo::AdminRepo> real) : real_(std::move(real)) {}

  Error AddAdmin(const Ctx& c, const model::Admin& a) const override {
    return real_->AddAdmin(c, a);
  }
  Error AddLoginRecord(const Ctx& c, const model::AdminLoginRecord& r) const override {
    return real_->AddLoginRecord(c, r);
  }
  Error CreateToken(const Ctx& c, std::string_view t, int64_t id) const override {
    return real_->CreateToken(c, t, id);
  }
  Error DeleteAdmin(const Ctx& c, int64_t id) const override { return real_->DeleteAdmin(c, id); }
  Error DeleteToken(const Ctx& c, int64_t admin_id, int64_t before) const override {
    // A positive id names one account, and that is the call made to fail. Other ids pass through
    // unchanged.
    if (admin_id > 0) return Error::Plain("revocation refused");
    return real_->DeleteToken(c, admin_id, before);
  }
  Result<repo::AdminList> GetAdminList(const Ctx& c, const repo::GetAdminCmd& q) const override {
    return real_->GetAdminList(c, q);
  }
  Result<model::Admin> GetAdminOne(const Ctx& c, const repo::GetAdminCmd& q) const override {
    return real_->GetAdminOne(c, q);
  }
  Result<repo::PageStatistic> GetFirstPageStatistic(const Ctx& c) const override {
    return real_->GetFirstPageStatistic(c);
  }
  Result<repo::LoginRecordList> GetLoginRecord(const Ctx& c,
                                               const repo::GetLoginRecordCmd& q) const override {
    return real_->GetLoginRecord(c, q);
  }
  Result<bool> TokenExist(const Ctx& c, std::string_view t) const override {
    return real_->TokenExist(c, t);
  }
  Error UpdateAdmin(const Ctx& c, const model::Admin& a) const override {
    return real_->UpdateAdmin(c, a);
  }

 private:
  std::shared_ptr<const repo::AdminRepo> real_;
};

TEST_P(AccountsTest, AFailedRevocationAnswersADatabaseErrorAndChangesNothing) {
  biz::AdminSettings settings;
  settings.jwt_key = kJwtKey;
  settings.initial_password = kInitialPassword;
  // This use case shares the database and cache with the fixture and differs in its repository
  // alone, so the fixture's helpers see exactly what it leaves behind.
  const biz::AdminUseCase failing(std::make_shared<RevocationFails>(repo_), data_,
                                  data_->GetCache(), platform_, std::move(settings));
  const int64_t super = SuperId();
  struct Case {
    const char* name;
    std::function<Error(int64_t id)> run;
  };
  // These are the three operations that revoke tokens. Each must leave the account unchanged when
  // that step fails, whether revocation runs first or the account change is rolled back.
  const std::vector<Case> cases = {
      {"disable",
       [&](int64_t id) {
         return failing.UpdateAdmin(As(super), {id, "off", 2});
       }},
      {"reset",
       [&](int64_t id) {
         return failing.RestPassword(As(super), {id, "fresh-pass"});
       }},
      {"delete", [&](int64_t id) { return failing.DeleteAdmin(As(super), id); }},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "oper_" + std::to_string(++n);
    const int64_t id = AddAccount(name);
    ASSERT_FALSE(repo_->CreateToken(Ctx(), name + "-a", id));
    const std::string account = "SELECT * FROM t_admin WHERE f_id = " + std::to_string(id);
    const auto before = Rows(account);

    Error err = c.run(id);
    // The caller gets the general database error; the repository's own failure is translated, not
    // passed through as its plain error.
    ASSERT_TRUE(err);
    EXPECT_EQ(err.code(), 500);
    EXPECT_EQ(err.reason(), "DB_OPERATION_ERROR");
    // The account is as it was, so its token opens what it opened before, and no more.
    EXPECT_EQ(Rows(account), before);
    EXPECT_TRUE(Stored(name + "-a"));
    // Signing in with the initial password proves in one step that the account was not disabled,
    // reset or deleted.
    EXPECT_TRUE(SignIn(name, kInitialPassword).ok());
  }
}

TEST_P(AccountsTest, PasswordChangeChecksInOrderAndChangesNothingWhenRefused) {
  const int64_t id = AddAccount("oper_1");
  struct Case {
    const char* name;
    repo::UpdatePasswordCmd cmd;
    const char* message;
  };
  // Inputs with more than one fault show which check wins. The first case also has a confirmation
  // that differs, yet the complaint is about reusing the old password. The last has the correct
  // old password, so that only the confirmation can stop it.
  const std::vector<Case> cases = {
      {"same as old", {id, "same-pass", "same-pass", "other-pass"}, "新密码不能与旧密码相同"},
      {"no such account", {987654321, "a-pass-1", "b-pass-1", "b-pass-1"}, "资源为未找到"},
      {"wrong old", {id, "not-it-1", "b-pass-1", "b-pass-1"}, "原密码错误"},
      {"confirmation differs",
       {id, kInitialPassword, "b-pass-1", "c-pass-1"},
       "输入两次密码不相同"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Error err = usecase_->UpdatePassword(As(id), c.cmd);
    ASSERT_TRUE(err);
    EXPECT_EQ(err.message(), c.message);
    // The stored hash is read after each refusal, so a change written before a later check failed
    // would be caught.
    EXPECT_EQ(PasswordOf(id), encrypt::Md5Encrypt(kInitialPassword));
  }
}

TEST_P(AccountsTest, AddAdminRefusesALiveNameAndNewAccountsSignInWithTheInitialPassword) {
  const int64_t first = AddAccount("oper_1");
  // The name is taken by a live account, so the request is refused as a bad parameter before the
  // caller could see a database constraint error.
  Error dup = usecase_->AddAdmin(As(SuperId()), {.user_name = "oper_1", .status = 1});
  ASSERT_TRUE(dup);
  EXPECT_EQ(dup.reason(), "REQUEST_PARAMETER_ERROR");
  EXPECT_EQ(dup.message(), "该用户名已存在");

  auto row = Rows("SELECT f_role, f_status, f_password FROM t_admin WHERE f_id = " +
                  std::to_string(first));
  ASSERT_EQ(row.size(), 1u);
  EXPECT_EQ(std::get<std::string>(row[0][0]), "管理员");
  EXPECT_EQ(std::get<int64_t>(row[0][1]), 1);
  // The request carries no password; the configured initial one is stored as its hash.
  EXPECT_EQ(std::get<std::string>(row[0][2]), encrypt::Md5Encrypt(kInitialPassword));
  EXPECT_TRUE(SignIn("oper_1", kInitialPassword).ok());

  // The name of a deleted account is free again.
  ASSERT_FALSE(usecase_->DeleteAdmin(As(SuperId()), first));
  // The new account gets an id of its own, so anything tied to the old id does not pass to the new
  // holder of the name.
  const int64_t second = AddAccount("oper_1");
  EXPECT_NE(second, first);
}

TEST_P(AccountsTest, ListAdminShowsAdminFirstOnlyToTheSuperAdmin) {
  const int64_t super = SuperId();
  std::vector<int64_t> ids;
  // Names run from oper_1 to oper_12, two more than a page of ten, so the second page is short.
  for (int i = 1; i <= 12; ++i) ids.push_back(AddAccount("oper_" + std::to_string(i)));
  // Distinct creation times: oper_12 is the newest.
  for (size_t i = 0; i < ids.size(); ++i) {
    // Accounts made within the same second could tie in the sort. Fixed times from 1000 to 1011
    // make the newest-first order certain.
    Exec("UPDATE t_admin SET f_created_at = " + std::to_string(1000 + i) +
         " WHERE f_id = " + std::to_string(ids[i]));
  }
  auto names = [](const repo::AdminList& l) {
    std::vector<std::string> out;
    for (const auto& a : l.admins) out.push_back(a.username);
    return out;
  };
  struct Case {
    const char* name;
    int64_t caller;
    repo::ListAdminCmd cmd;
    std::vector<std::string> want;
  };
  // The command holds an offset and a limit. On the super admin's first page the admin row is
  // added in front of the ten, giving 11 rows. It does not use up a place, so the second page at
  // offset 10 starts with oper_2 and nothing is skipped or repeated.
  const std::vector<Case> cases = {
      {"super, first page",
       super,
       {0, 10},
       {"admin", "oper_12", "oper_11", "oper_10", "oper_9", "oper_8", "oper_7", "oper_6", "oper_5",
        "oper_4", "oper_3"}},
      {"super, second page", super, {10, 10}, {"oper_2", "oper_1"}},
      {"operator, first page",
       ids[0],
       {0, 10},
       {"oper_12", "oper_11", "oper_10", "oper_9", "oper_8", "oper_7", "oper_6", "oper_5", "oper_4",
        "oper_3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto list = usecase_->ListAdmin(As(c.caller), c.cmd);
    ASSERT_TRUE(list.ok()) << list.error().message();
    EXPECT_EQ(names(*list), c.want);
    // The total counts the twelve operators and leaves out the admin row, even on the page that
    // shows it.
    EXPECT_EQ(list->total, 12);
  }
  // A caller whose account is gone is not signed in.
  ASSERT_FALSE(usecase_->DeleteAdmin(As(super), ids[1]));
  auto gone = usecase_->ListAdmin(As(ids[1]), {0, 10});
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error().reason(), "USER_NOT_LOGIN");
}

// The account page walks an index in its own order, with no sorting step however many accounts
// there are (SQLite's plan of the page's statement; the others choose by their statistics).
TEST_P(AccountsTest, TheAccountPageReadsAnIndexInItsOwnOrder) {
  if (engine() != db::Dialect::kSqlite) GTEST_SKIP() << "SQLite's plan";
  std::string plan;
  for (const auto& row : Rows("EXPLAIN QUERY PLAN SELECT * FROM t_admin WHERE f_username <> ? AND "
                              "f_deleted_at = 0 ORDER BY f_created_at DESC LIMIT 20 OFFSET 0",
                              {db::Value(std::string("admin"))})) {
    // The last column of SQLite's plan output is the readable description of the step; the steps
    // are joined so that one search covers the whole plan.
    plan += std::get<std::string>(row.back()) + "\n";
  }
  EXPECT_NE(plan.find("i_admin_created"), std::string::npos) << plan;
  // SQLite reports a temporary B-tree when it has to sort rows itself, so its absence means the
  // index already delivers the order.
  EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
}

TEST_P(AccountsTest, LoginRecordFilters) {
  const int64_t super = SuperId();
  const int64_t oper = AddAccount("oper_1");
  const int64_t t = 1700000000;
  // (admin, user name, login time)
  const std::vector<std::tuple<int64_t, std::string, int64_t>> records = {
      {super, "admin", t - 1},     {super, "admin", t + 10},    {oper, "oper_1", t},
      {oper, "oper_1", t + 86400}, {oper, "oper_1", t + 86401},
  };
  int n = 0;
  for (const auto& [admin, name, time] : records) {
    Exec("INSERT INTO t_admin_login_record (f_id, f_admin_id, f_username, f_login_time) VALUES (" +
         std::to_string(++n) + ", " + std::to_string(admin) + ", '" + name + "', " +
         std::to_string(time) + ")");
  }
  struct Case {
    const char* name;
    int64_t caller;
    repo::ListLoginRecordCmd cmd;
    std::vector<int64_t> want_times;  // newest first
  };
  // Equal start and end times are widened to the span from t to t + 86400, both ends included,
  // which leaves out t - 1 and t + 86401. A start without an end has no upper limit. An operator
  // who filters by the super admin's id gets an empty list, not an error.
  const std::vector<Case> cases = {
      {"super, all", super, {}, {t + 86401, t + 86400, t + 10, t, t - 1}},
      {"operator never sees admin", oper, {}, {t + 86401, t + 86400, t}},
      {"operator asking for admin's records", oper, {.admin_id = super}, {}},
      {"one instant twice is its day",
       super,
       {.time_start = t, .time_end = t},
       {t + 86400, t + 10, t}},
      {"no upper bound", super, {.time_start = t + 10}, {t + 86401, t + 86400, t + 10}},
      {"one account, paged", super, {.admin_id = oper, .offset = 1, .limit = 1}, {t + 86400}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto list = usecase_->ListAdminLoginRecord(As(c.caller), c.cmd);
    ASSERT_TRUE(list.ok()) << list.error().message();
    std::vector<int64_t> times;
    for (const auto& r : list->records) times.push_back(r.login_time);
    EXPECT_EQ(times, c.want_times);
    // A limit left at zero means no paging, so the total must equal the number of rows returned.
    // The paged case is checked separately below.
    if (c.cmd.limit == 0) {
      EXPECT_EQ(list->total, static_cast<int64_t>(c.want_times.size()));
    }
  }
  auto paged =
      usecase_->ListAdminLoginRecord(As(super), {.admin_id = oper, .offset = 1, .limit = 1});
  ASSERT_TRUE(paged.ok());
  // The page holds one record, but the total counts the three that match the account filter before
  // offset and limit apply.
  EXPECT_EQ(paged->total, 3);
}

TEST_P(AccountsTest, ThePurgeRemovesRowsUpToTheSameClockTimeOfThePreviousDay) {
  // The clock is passed in as a fixed time, so the cutoff and the inserted rows cannot drift apart
  // while the test runs.
  const auto now = std::chrono::system_clock::from_time_t(1700000000);
  const int64_t cutoff = biz::PurgeCutoff(now);
  const int64_t super = SuperId();
  const int64_t other = AddAccount("oper_1");
  // One second on either side of the cutoff fixes the boundary: a token created exactly at the
  // cutoff is removed. The older and newer tokens share an owner, so age decides and not the
  // account.
  for (const auto& [name, created, admin] : std::vector<std::tuple<std::string, int64_t, int64_t>>{
           {"older", cutoff - 1, super}, {"exact", cutoff, other}, {"newer", cutoff + 1, super}}) {
    Exec("INSERT INTO t_token (f_token, f_admin_id, f_created_at) VALUES ('" + name + "', " +
         std::to_string(admin) + ", " + std::to_string(created) + ")");
  }
  usecase_->PurgeTokens(now);
  EXPECT_EQ(Rows("SELECT f_token FROM t_token"),
            (std::vector<std::vector<db::Value>>{{std::string("newer")}}));
  EXPECT_TRUE(Logged("corn clear token start"));
}

// Sets the host time zone for one test.
class ScopedTimeZone {
 public:
  // The zone belongs to the whole process. tzset must follow the change so that the C library's
  // local time functions pick up the new value.
  explicit ScopedTimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  // Restores the earlier zone even when the test returns early, and removes the variable if there
  // was none before.
  ~ScopedTimeZone() {
    if (old_)
      setenv("TZ", old_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  // Empty when TZ was not set at all, which differs from being set to an empty string.
  std::optional<std::string> old_;
};

TEST(PurgeCutoff, IsTheSameLocalClockTimeOneCalendarDayEarlier) {
  ScopedTimeZone tz("America/New_York");
  struct Case {
    const char* name;
    int64_t now;  // Unix seconds
    int64_t back_hours;
  };
  // Subtracting a flat 86400 seconds would fail the two middle cases. At 01:00 EDT on 11 March it
  // is 05:00 UTC, while 01:00 EST the day before was 06:00 UTC, so only 23 hours lie between them.
  // In autumn, 00:30 EST is 05:30 UTC and 00:30 EDT the day before was 04:30 UTC, which makes 25.
  // By noon on 3 November the clocks had already changed, so the last case is back to 24.
  const std::vector<Case> cases = {
      {"ordinary day, 01:00 EST", 1705471200, 24},                 // 2024-01-17 01:00 -05:00
      {"day after the spring change, 01:00 EDT", 1710133200, 23},  // 2024-03-11 01:00 -04:00
      {"day after the autumn change, 00:30 EST", 1730698200, 25},  // 2024-11-04 00:30 -05:00
      {"same offset both days, noon EST", 1730739600, 24},         // 2024-11-04 12:00 -05:00
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(biz::PurgeCutoff(std::chrono::system_clock::from_time_t(c.now)),
              c.now - c.back_hours * 3600);
  }
}

// gtest runs TEST_P bodies only for a suite that has been instantiated with parameters. The
// PurgeCutoff test is a plain TEST and needs no such step.
LR_ENGINE_SUITE(AccountsTest);

}  // namespace
}  // namespace lr::admintest
