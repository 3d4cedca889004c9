#include "internal/biz/admin_usecase.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <exception>
#include <string>
#include <utility>

#include "common/cron/scheduler.h"
#include "common/encrypt/digest.h"
#include "common/log/log.h"
#include "internal/biz/purge_cutoff.h"
#include "internal/repo/cache_call.h"
#include "internal/repo/not_found.h"
#include "internal/util/id/drawn_ids.h"
#include "internal/util/ipdev/ip_dev.h"
#include "internal/util/sqlutil/unique_err.h"
#include "internal/util/timeutil/date.h"
#include "internal/util/token/jwt.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

using repo::KeySpace;

constexpr char kSuperAdminRole[] = "超级管理员";
constexpr char kAdminRole[] = "管理员";
constexpr char kSuperAdminName[] = "admin";
constexpr int32_t kStatusDisabled = 2;
constexpr char kPurgeSpec[] = "0 0 1 * * *";
// Setting kinds the first page counts; not_configured is this minus the configured ones.
constexpr int64_t kCountedConfigKinds = 4;
constexpr int64_t kOneDay = 86400;

std::string Upper(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

Error BadCode() {
  return xerror::InvalidParam.ErrWithMsg("验证码不正确，请重试");
}

Error Locked() {
  return xerror::RequestErr.ErrWithMsg("密码错误次数达到上限，请24小时后再试");
}

bool IsSuperAdmin(const model::Admin& a) {
  return a.role == kSuperAdminRole;
}

// A row that changes only the stored password of the account.
model::Admin PasswordChange(int64_t id, std::string_view password) {
  model::Admin row;
  row.id = id;
  row.password = encrypt::Md5Encrypt(password);
  return row;
}

}  // namespace

AdminUseCase::AdminUseCase(std::shared_ptr<const repo::AdminRepo> admin_repo,
                           std::shared_ptr<const repo::Transactor> tx, repo::Cache& cache,
                           std::shared_ptr<const PlatformInfo> platform, AdminSettings settings)
    : admin_repo_(std::move(admin_repo)),
      tx_(std::move(tx)),
      cache_(cache),
      platform_(std::move(platform)),
      settings_(std::move(settings)) {}

AdminUseCase::~AdminUseCase() = default;

// ---- captcha and sign-in ------------------------------------------------------------------

Result<std::string> AdminUseCase::GetVerificationCode(const Ctx& ctx) const {
  auto made = settings_.make_captcha ? settings_.make_captcha()
                                     : captcha::GenerateDefaultImageByte(settings_.captcha_font);
  if (!made.ok()) {
    lr::log::Warn(ctx, "err", made.error());
    return xerror::SystemErr.Error();
  }
  // A live code of the same text is not handed out twice.
  auto added = cache_.Add(KeySpace::kCaptcha, Upper(made->code), int64_t{1}, kCaptchaLifetime);
  if (!added.ok()) {
    lr::log::Warn(ctx, "err", added.error());
    return xerror::SystemErr.Error();
  }
  if (!*added) return xerror::SystemErr.Error();
  return std::move(made->png);
}

void AdminUseCase::GetVerificationCode(const Ctx& ctx, Then<std::string> done) const {
  // The step ends on the cache's thread; the answer goes on where the request does.
  repo::CacheCall<std::string>(
      cache_, [this, ctx] { return GetVerificationCode(ctx); },
      Then<std::string>(ctx, std::move(done)));
}

void AdminUseCase::AdminLogin(const Ctx& ctx, repo::LoginCmd cmd,
                              Then<repo::LoginResult> done) const {
  repo::CacheCall<repo::LoginResult>(
      cache_, [this, ctx, cmd = std::move(cmd)] { return AdminLogin(ctx, cmd); },
      Then<repo::LoginResult>(ctx, std::move(done)));
}

int64_t AdminUseCase::AdminLonginIsMaxNum(std::string_view user_name) const {
  auto count = FailureCount(user_name);
  return count.ok() ? *count : 0;
}

Result<int64_t> AdminUseCase::FailureCount(std::string_view user_name) const {
  auto count = cache_.GetInt(KeySpace::kLoginFailure, user_name);
  if (!count.ok()) return count.TakeError();
  return count->value_or(0);
}

Result<repo::LoginResult> AdminUseCase::AdminLogin(const Ctx& ctx,
                                                   const repo::LoginCmd& cmd) const {
  // The code stays valid until a sign-in with it succeeds or it expires; one the cache cannot
  // confirm is not taken.
  const std::string code = Upper(cmd.code);
  auto issued = cache_.Get(KeySpace::kCaptcha, code);
  if (!issued.ok()) lr::log::Warn(ctx, "err", issued.error());
  if (!issued.ok() || !*issued) return BadCode();
  // An unreadable count locks nobody out, but lets no guess through either.
  auto failures = FailureCount(cmd.username);
  if (!failures.ok()) {
    lr::log::Warn(ctx, "err", failures.error());
    return xerror::SystemErr.Error();
  }
  if (*failures >= kMaxLoginFailures) return Locked();

  auto found = admin_repo_->GetAdminOne(ctx, {.user_name = cmd.username});
  if (!found.ok() && !repo::IsNotFound(found.error())) return found.TakeError();
  // Engines that compare names without case or trailing spaces would let one account answer
  // to names whose counters are apart; only the stored name itself signs in.
  if (!found.ok() || found->username != cmd.username) {
    return xerror::ResourceNotFound.ErrWithMsg("账号不存在");
  }
  model::Admin admin = std::move(*found);
  if (admin.status == kStatusDisabled) return xerror::RequestErr.ErrWithMsg("账号已被禁用");

  // Every try is counted before the password is looked at, in one step, so parallel tries in
  // any process never get more checks than the limit. A counter that cannot be raised lets no
  // try through.
  auto tried = cache_.IncrementBelow(KeySpace::kLoginFailure, admin.username, kMaxLoginFailures,
                                     kFailureLifetime);
  if (!tried.ok()) {
    lr::log::Warn(ctx, "err", tried.error());
    return xerror::SystemErr.Error();
  }
  if (*tried >= kMaxLoginFailures) return Locked();
  if (encrypt::Md5Encrypt(cmd.password) != admin.password) {
    return xerror::ResourceNotFound.ErrWithMsg("密码不正确，请重试");
  }
  // The right password: this try is not a failure. A counter a parallel success has removed
  // is not made again.
  const auto uncount = [&] {
    if (Error e = cache_.DecrementPositive(KeySpace::kLoginFailure, admin.username)) {
      lr::log::Warn(ctx, "err", e);
    }
  };

  // Of sign-ins racing with one code, one alone takes it; the others find it consumed.
  auto taken = cache_.Take(KeySpace::kCaptcha, code);
  if (!taken.ok()) {
    lr::log::Warn(ctx, "err", taken.error());
    uncount();
    return xerror::SystemErr.Error();
  }
  if (!*taken) {
    uncount();
    return BadCode();
  }
  // A sign-in that fails from here on leaves the code and the counter as they were.
  const auto undo = [&] {
    const auto left = std::min<repo::Cache::Duration>(**taken, kCaptchaLifetime);
    auto back = cache_.Add(KeySpace::kCaptcha, code, int64_t{1}, left);
    if (!back.ok()) lr::log::Warn(ctx, "err", back.error());
    uncount();
  };

  auto token = util::GenJwtToken(std::to_string(admin.id), settings_.jwt_key, util::NowUnix());
  if (!token.ok()) {
    lr::log::Warn(ctx, "msg", "生成token失败", "err", token.error());
    undo();
    return xerror::SystemErr.Error();
  }
  // A token the table does not hold would be refused by every call, so that is a failed
  // sign-in. The same token issued twice within one second is already stored.
  if (Error err = admin_repo_->CreateToken(ctx, *token, admin.id); err && !util::IsUniqueErr(err)) {
    undo();
    return xerror::DbOperationErr.Error();
  }

  util::IPDev dev;
  if (auto got = util::GetIPAndDev(ctx); got.ok()) {
    dev = std::move(*got);
  } else {
    lr::log::Warn(ctx, "err", got.error());
  }

  model::AdminLoginRecord record;
  record.admin_id = admin.id;
  record.username = admin.username;
  record.login_ip = dev.ip;
  record.login_addr = dev.addr;
  record.system_info = dev.system_info;
  record.browser_info = dev.browser_info;
  record.login_time = util::NowUnix();
  if (util::WithDrawnIds([&](const auto& draw) {
        record.id = draw();
        return admin_repo_->AddLoginRecord(ctx, record);
      })) {
    undo();
    return xerror::DbOperationErr.Error();
  }

  // Empty texts leave the stored ones: the update writes only what is set.
  model::Admin last_login;
  last_login.id = admin.id;
  last_login.last_ip = dev.ip;
  last_login.last_addr = dev.addr;
  last_login.last_login_time = util::NowUnix();
  if (admin_repo_->UpdateAdmin(ctx, last_login)) {
    undo();
    return xerror::DbOperationErr.Error();
  }

  // The sign-in has happened: a counter left behind lapses with its lifetime.
  if (Error e = cache_.Delete(KeySpace::kLoginFailure, admin.username)) {
    lr::log::Warn(ctx, "err", e);
  }

  admin.last_ip = dev.ip;
  admin.last_addr = dev.addr;
  admin.last_login_time = last_login.last_login_time;
  return repo::LoginResult{std::move(admin), std::move(*token)};
}

Result<bool> AdminUseCase::TokenIsExist(const Ctx& ctx, std::string_view token) const {
  return admin_repo_->TokenExist(ctx, token);
}

// ---- the nightly purge ----------------------------------------------------------------------

void AdminUseCase::CronClearToken() {
  if (purge_) return;
  const Ctx bg = Ctx::Background();
  try {
    auto scheduler = std::make_unique<cron::Scheduler>();
    auto added =
        scheduler->Add(kPurgeSpec, [this] { PurgeTokens(std::chrono::system_clock::now()); });
    if (!added.ok()) lr::log::Warn(bg, "err", added.error());
    scheduler->Start();
    purge_ = std::move(scheduler);
  } catch (const std::exception& e) {
    lr::log::Warn(bg, "err", e.what());
  }
}

void AdminUseCase::PurgeTokens(std::chrono::system_clock::time_point now) const {
  const Ctx bg = Ctx::Background();
  lr::log::Info(bg, "msg", "corn clear token start");
  if (Error err = admin_repo_->DeleteToken(bg, 0, PurgeCutoff(now))) {
    lr::log::Warn(bg, "err", err);
  }
}

// ---- accounts ---------------------------------------------------------------------------------

Error AdminUseCase::Revoking(const Ctx& ctx, int64_t admin_id, bool revoke,
                             const std::function<Error(const Ctx&)>& change) const {
  Error err = revoke ? tx_->ExecTx(ctx,
                                   [&](const Ctx& tx) -> Error {
                                     if (Error e = change(tx)) return e;
                                     return admin_repo_->DeleteToken(tx, admin_id, 0);
                                   })
                     : change(ctx);
  if (err) return xerror::DbOperationErr.Error();
  return Error();
}

Result<model::Admin> AdminUseCase::Caller(const Ctx& ctx) const {
  return admin_repo_->GetAdminOne(ctx, {.id = util::FromContextGetAdminId(ctx)});
}

Result<model::Admin> AdminUseCase::GetAdminInfo(const Ctx& ctx, int64_t admin_id) const {
  auto admin = admin_repo_->GetAdminOne(ctx, {.id = admin_id});
  if (!admin.ok()) {
    return repo::IsNotFound(admin.error()) ? xerror::ResourceNotFound.Error()
                                           : xerror::DbOperationErr.Error();
  }
  return admin;
}

Error AdminUseCase::AddAdmin(const Ctx& ctx, const repo::AddAdminCmd& cmd) const {
  // Any failed read counts as "free": the user-name index is not unique either.
  if (admin_repo_->GetAdminOne(ctx, {.user_name = cmd.user_name}).ok()) {
    return xerror::RequestParamErr.ErrWithMsg("该用户名已存在");
  }
  model::Admin admin;
  admin.username = cmd.user_name;
  admin.password = encrypt::Md5Encrypt(settings_.initial_password);
  admin.role = kAdminRole;
  admin.status = cmd.status;
  admin.remark = cmd.remark;
  if (util::WithDrawnIds([&](const auto& draw) {
        admin.id = draw();
        return admin_repo_->AddAdmin(ctx, admin);
      })) {
    return xerror::DbOperationErr.Error();
  }
  return Error();
}

Error AdminUseCase::UpdateAdmin(const Ctx& ctx, const repo::UpdateAdminCmd& cmd) const {
  auto target = admin_repo_->GetAdminOne(ctx, {.id = cmd.admin_id});
  if (!target.ok()) return xerror::ResourceNotFound.ErrWithMsg("该管理员不存在");
  if (IsSuperAdmin(*target)) return xerror::RequestParamErr.ErrWithMsg("超级管理员不支持修改");
  if (util::FromContextGetAdminId(ctx) == cmd.admin_id && cmd.status == kStatusDisabled) {
    return xerror::RequestParamErr.ErrWithMsg("不能禁用自己");
  }
  model::Admin change;
  change.id = cmd.admin_id;
  change.status = cmd.status;
  change.remark = cmd.remark;
  // A disabled account's open tokens stop at once: the change and the revocation stand or
  // fall together, so an account is never disabled while its tokens still open routes.
  return Revoking(ctx, cmd.admin_id, cmd.status == kStatusDisabled,
                  [&](const Ctx& tx) { return admin_repo_->UpdateAdmin(tx, change); });
}

Error AdminUseCase::UpdatePassword(const Ctx& ctx, const repo::UpdatePasswordCmd& cmd) const {
  if (cmd.new_password == cmd.old_password) {
    return xerror::RequestParamErr.ErrWithMsg("新密码不能与旧密码相同");
  }
  auto admin = admin_repo_->GetAdminOne(ctx, {.id = cmd.admin_id});
  if (!admin.ok()) {
    return repo::IsNotFound(admin.error()) ? xerror::ResourceNotFound.Error()
                                           : xerror::DbOperationErr.Error();
  }
  if (encrypt::Md5Encrypt(cmd.old_password) != admin->password) {
    return xerror::RequestParamErr.ErrWithMsg("原密码错误");
  }
  if (cmd.new_password != cmd.affirm_password) {
    return xerror::RequestParamErr.ErrWithMsg("输入两次密码不相同");
  }
  // The account's tokens stay valid: whoever changed it knew the old password.
  if (admin_repo_->UpdateAdmin(ctx, PasswordChange(cmd.admin_id, cmd.new_password))) {
    return xerror::DbOperationErr.Error();
  }
  return Error();
}

Error AdminUseCase::RestPassword(const Ctx& ctx, const repo::ResetPasswordCmd& cmd) const {
  auto target = admin_repo_->GetAdminOne(ctx, {.id = cmd.admin_id});
  if (!target.ok()) return xerror::ResourceNotFound.ErrWithMsg("该管理员不存在");
  if (IsSuperAdmin(*target) && util::FromContextGetAdminId(ctx) != target->id) {
    return xerror::NotAuthorization.ErrWithMsg("无法操作超级管理员");
  }
  const model::Admin change = PasswordChange(cmd.admin_id, cmd.new_password);
  return Revoking(ctx, cmd.admin_id, true,
                  [&](const Ctx& tx) { return admin_repo_->UpdateAdmin(tx, change); });
}

Error AdminUseCase::DeleteAdmin(const Ctx& ctx, int64_t admin_id) const {
  if (util::FromContextGetAdminId(ctx) == admin_id) {
    return xerror::RequestParamErr.ErrWithMsg("不能删除自己");
  }
  auto target = admin_repo_->GetAdminOne(ctx, {.id = admin_id});
  if (!target.ok()) {
    return repo::IsNotFound(target.error()) ? xerror::ResourceNotFound.Error()
                                            : xerror::DbOperationErr.Error();
  }
  if (IsSuperAdmin(*target)) return xerror::RequestParamErr.ErrWithMsg("超级管理员不支持删除");
  // Its login records stay.
  return Revoking(ctx, admin_id, true,
                  [&](const Ctx& tx) { return admin_repo_->DeleteAdmin(tx, admin_id); });
}

Result<repo::AdminList> AdminUseCase::ListAdmin(const Ctx& ctx,
                                                const repo::ListAdminCmd& cmd) const {
  auto caller = Caller(ctx);
  if (!caller.ok()) return xerror::UserNotLogin.Error();
  auto page = admin_repo_->GetAdminList(ctx, {.offset = cmd.offset, .limit = cmd.limit});
  if (!page.ok()) return xerror::DbOperationErr.Error();
  repo::AdminList out;
  out.total = page->total;
  out.admins.reserve(page->admins.size() + 1);
  if (IsSuperAdmin(*caller) && cmd.offset == 0) {
    // Left out when it cannot be read; the page itself still answers.
    if (auto super = admin_repo_->GetAdminOne(ctx, {.user_name = kSuperAdminName}); super.ok()) {
      out.admins.push_back(std::move(*super));
    }
  }
  for (auto& a : page->admins) out.admins.push_back(std::move(a));
  return out;
}

Result<repo::LoginRecordList> AdminUseCase::ListAdminLoginRecord(
    const Ctx& ctx, const repo::ListLoginRecordCmd& cmd) const {
  int64_t time_end = cmd.time_end;
  // One instant given twice selects the day that begins at it.
  if (time_end != 0 && time_end == cmd.time_start) time_end += kOneDay;
  auto caller = Caller(ctx);
  if (!caller.ok()) return xerror::UserNotLogin.Error();
  auto page = admin_repo_->GetLoginRecord(ctx, {.offset = cmd.offset,
                                                .limit = cmd.limit,
                                                .user_id = cmd.admin_id,
                                                .time_start = cmd.time_start,
                                                .time_end = time_end,
                                                .is_admin = IsSuperAdmin(*caller)});
  if (!page.ok()) return xerror::DbOperationErr.Error();
  return page;
}

// ---- first page -------------------------------------------------------------------------------

Result<FirstPageOverview> AdminUseCase::FirstPage(const Ctx& ctx) const {
  auto stats = admin_repo_->GetFirstPageStatistic(ctx);
  if (!stats.ok()) return xerror::DbOperationErr.Error();
  FirstPageOverview out;
  out.statistic = *stats;
  out.statistic.config_not_configured = kCountedConfigKinds - stats->config_configured;
  out.site_total = stats->site_start + stats->site_forbid;
  out.adv_total = stats->adv_start + stats->adv_forbid;
  out.system_info = platform_->GetSystemInfo();
  return out;
}

}  // namespace lr::biz
