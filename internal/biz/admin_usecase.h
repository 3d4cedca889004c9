// The admin use case: the captcha and sign-in with its failure counter, the token check's
// lookup, the nightly token purge, operator accounts with a protected super admin, login
// records and the console's first page.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/base/continuation.h"
#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "common/utils/captcha/captcha.h"
#include "internal/biz/platform_info.h"
#include "internal/repo/admin_repo.h"
#include "internal/repo/cache.h"
#include "internal/repo/transactor.h"

namespace lr::cron {
class Scheduler;
}

namespace lr::biz {

// Secrets and sources the use case takes once at start-up.
struct AdminSettings {
  std::string jwt_key;           // signs the operator tokens
  std::string initial_password;  // the password of every account AddAdmin makes
  // Draws a captcha; empty: the default picture drawn with the given font.
  std::function<Result<captcha::Captcha>()> make_captcha;
  std::string captcha_font = captcha::kDefaultFontPath;
};

// The first page: the repository's figures (config_not_configured filled in), the two totals
// and the platform information.
struct FirstPageOverview {
  repo::PageStatistic statistic;
  int64_t site_total = 0;
  int64_t adv_total = 0;
  std::optional<SystemInfo> system_info;
};

class AdminUseCase final {
 public:
  // Wrong passwords a user name may give before it is locked for a day.
  static constexpr int64_t kMaxLoginFailures = 6;
  static constexpr std::chrono::seconds kCaptchaLifetime{60};
  static constexpr std::chrono::hours kFailureLifetime{24};

  AdminUseCase(std::shared_ptr<const repo::AdminRepo> admin_repo,
               std::shared_ptr<const repo::Transactor> tx, repo::Cache& cache,
               std::shared_ptr<const PlatformInfo> platform, AdminSettings settings);
  ~AdminUseCase();
  AdminUseCase(const AdminUseCase&) = delete;
  AdminUseCase& operator=(const AdminUseCase&) = delete;

  // The PNG picture of a new code; the code itself stays in the cache for 60 seconds.
  Result<std::string> GetVerificationCode(const Ctx& ctx) const;
  Result<repo::LoginResult> AdminLogin(const Ctx& ctx, const repo::LoginCmd& cmd) const;
  // The same, run where the cache's waits hold up no serving thread (Cache::Post) and answered
  // to done where the request goes on: the routes' form. The forms above wait on the cache, for
  // callers that have nothing else to do meanwhile.
  void GetVerificationCode(const Ctx& ctx, Then<std::string> done) const;
  void AdminLogin(const Ctx& ctx, repo::LoginCmd cmd, Then<repo::LoginResult> done) const;
  // Whether the token's row is stored; the lookup's failure when the table cannot be read.
  Result<bool> TokenIsExist(const Ctx& ctx, std::string_view token) const;
  // Wrong passwords counted for the user name (0 without a counter).
  int64_t AdminLonginIsMaxNum(std::string_view user_name) const;

  // Starts the purge at 01:00:00 local time every night and returns at once.
  void CronClearToken();
  // One purge run as of now: every token row a calendar day old or older goes.
  void PurgeTokens(std::chrono::system_clock::time_point now) const;

  Result<model::Admin> GetAdminInfo(const Ctx& ctx, int64_t admin_id) const;
  Error AddAdmin(const Ctx& ctx, const repo::AddAdminCmd& cmd) const;
  Error UpdateAdmin(const Ctx& ctx, const repo::UpdateAdminCmd& cmd) const;
  Error UpdatePassword(const Ctx& ctx, const repo::UpdatePasswordCmd& cmd) const;
  Error RestPassword(const Ctx& ctx, const repo::ResetPasswordCmd& cmd) const;
  Error DeleteAdmin(const Ctx& ctx, int64_t admin_id) const;
  // Only the super admin sees "admin", first on the first page; total never counts it.
  Result<repo::AdminList> ListAdmin(const Ctx& ctx, const repo::ListAdminCmd& cmd) const;
  Result<repo::LoginRecordList> ListAdminLoginRecord(const Ctx& ctx,
                                                     const repo::ListLoginRecordCmd& cmd) const;

  Result<FirstPageOverview> FirstPage(const Ctx& ctx) const;

 private:
  // The wrong passwords counted for the user name, or the cache's failure.
  Result<int64_t> FailureCount(std::string_view user_name) const;
  // The caller's account, from the token's ID claim.
  Result<model::Admin> Caller(const Ctx& ctx) const;
  // Runs change and, when revoke is set, the removal of every token of the account in one
  // transaction; any failure leaves both undone and answers DbOperationErr.
  Error Revoking(const Ctx& ctx, int64_t admin_id, bool revoke,
                 const std::function<Error(const Ctx&)>& change) const;

  const std::shared_ptr<const repo::AdminRepo> admin_repo_;
  const std::shared_ptr<const repo::Transactor> tx_;
  repo::Cache& cache_;
  const std::shared_ptr<const PlatformInfo> platform_;
  const AdminSettings settings_;
  // Last, so the purge stops before anything it uses goes.
  std::unique_ptr<cron::Scheduler> purge_;
};

}  // namespace lr::biz
