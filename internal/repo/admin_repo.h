// The admin repository: operator accounts, their login records, the issued token rows and the
// counts of the console's first page. Every operation works on the transaction the context
// carries, else on the main handle.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/model/admin.h"
#include "internal/model/admin_login_record.h"

namespace lr::repo {

// The account query. GetAdminOne uses id (when above 0) and user_name (exact, when not empty);
// GetAdminList uses user_name (as a LIKE pattern), role (exact), offset and limit.
struct GetAdminCmd {
  int64_t id = 0;
  std::string user_name{};
  std::string role{};
  int64_t offset = 0;
  int64_t limit = 0;
};

// The login-record query; zero leaves a bound out, is_admin false hides the records of "admin".
struct GetLoginRecordCmd {
  int64_t offset = 0;
  int64_t limit = 0;
  int64_t user_id = 0;
  int64_t time_start = 0;  // inclusive
  int64_t time_end = 0;    // inclusive
  bool is_admin = false;
};

// The first page's figures. config_not_configured is the use case's to fill.
struct PageStatistic {
  int64_t site_start = 0;
  int64_t site_forbid = 0;
  int64_t adv_start = 0;
  int64_t adv_forbid = 0;
  int64_t collect_start = 0;
  int64_t collect_cron = 0;
  int64_t config_configured = 0;
  int64_t config_not_configured = 0;
};

struct AdminList {
  std::vector<model::Admin> admins;
  int64_t total = 0;  // every matching account, not only the page
};

struct LoginRecordList {
  std::vector<model::AdminLoginRecord> records;
  int64_t total = 0;
};

// What the admin use case takes and gives beside the rows.
struct LoginCmd {
  std::string username{};
  std::string password{};
  std::string code{};  // the captcha as typed; letter case does not matter
};

// admin carries this sign-in's time, client address and location.
struct LoginResult {
  model::Admin admin;
  std::string token{};
};

struct AddAdminCmd {
  std::string user_name{};
  std::string remark{};
  int32_t status = 0;
};

struct UpdateAdminCmd {
  int64_t admin_id = 0;
  std::string remark{};  // empty keeps the stored remark
  int32_t status = 0;
};

struct UpdatePasswordCmd {
  int64_t admin_id = 0;
  std::string old_password{};
  std::string new_password{};
  std::string affirm_password{};
};

struct ResetPasswordCmd {
  int64_t admin_id = 0;
  std::string new_password{};
};

struct ListAdminCmd {
  int64_t offset = 0;
  int64_t limit = 0;
};

// Zero drops a condition; a time_end equal to a non-zero time_start means that whole day.
struct ListLoginRecordCmd {
  int64_t admin_id = 0;
  int64_t time_start = 0;
  int64_t time_end = 0;
  int64_t offset = 0;
  int64_t limit = 0;
};

// Failures of the database come back unchanged, after a warning line ("err" and the failure)
// where the operation says so; the repository makes no business errors.
class AdminRepo {
 public:
  virtual ~AdminRepo() = default;

  // Not logged: the use case answers for it.
  virtual Error AddAdmin(const Ctx& ctx, const model::Admin& admin) const = 0;
  virtual Error AddLoginRecord(const Ctx& ctx, const model::AdminLoginRecord& record) const = 0;
  // Stores the token's SHA-256 digest, never the token; the same token twice is a unique
  // violation.
  virtual Error CreateToken(const Ctx& ctx, std::string_view token, int64_t admin_id) const = 0;
  // Soft-deletes the live account; no such account is no failure.
  virtual Error DeleteAdmin(const Ctx& ctx, int64_t id) const = 0;
  // admin_id above 0: every token row of that account. Otherwise every row created at or
  // before created_before (Unix seconds).
  virtual Error DeleteToken(const Ctx& ctx, int64_t admin_id, int64_t created_before) const = 0;
  // Live accounts but "admin", newest first, one page and the total.
  virtual Result<AdminList> GetAdminList(const Ctx& ctx, const GetAdminCmd& cmd) const = 0;
  // The first matching live account in identifier order; the query layer's record-not-found
  // when none matches.
  virtual Result<model::Admin> GetAdminOne(const Ctx& ctx, const GetAdminCmd& cmd) const = 0;
  // Never fails as a whole: a count that fails is logged and stays 0.
  virtual Result<PageStatistic> GetFirstPageStatistic(const Ctx& ctx) const = 0;
  // Newest sign-in first, one page and the total.
  virtual Result<LoginRecordList> GetLoginRecord(const Ctx& ctx,
                                                 const GetLoginRecordCmd& cmd) const = 0;
  // True when a row holds the token's digest; a failed lookup is logged and returned, so that
  // an unreachable database is not taken for a withdrawn token.
  virtual Result<bool> TokenExist(const Ctx& ctx, std::string_view token) const = 0;
  // Writes the row's non-empty, non-zero fields (and the update time) into the live account
  // with the row's id; no such account is no failure.
  virtual Error UpdateAdmin(const Ctx& ctx, const model::Admin& admin) const = 0;
};

}  // namespace lr::repo
