// The admin API's service: each operation turns its request message into the use case's
// command, and the use case's answer into the reply message.
#pragma once

#include <memory>
#include <string_view>

#include "common/base/continuation.h"
#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/admin_usecase.h"
#include "lumenreel/v1/admin/admin.pb.h"

namespace lr::service {

namespace admin_api = ::api::duvevi_vovi::v1::admin;

class AdminSrvService final {
 public:
  explicit AdminSrvService(std::shared_ptr<const biz::AdminUseCase> admin_use);

  // These two answer later, from where the cache's work ends (see AdminUseCase).
  void GetVerificationCode(const Ctx& ctx, const admin_api::GetCodeReq& req,
                           Then<admin_api::GetCodeRes> done) const;
  void AdminLogin(const Ctx& ctx, const admin_api::LoginReq& req,
                  Then<admin_api::LoginRes> done) const;
  Result<admin_api::GetAdminInfoRes> GetAdminInfo(const Ctx& ctx,
                                                  const admin_api::GetAdminInfoReq& req) const;
  Result<admin_api::AddAdminRes> AddAdmin(const Ctx& ctx, const admin_api::AddAdminReq& req) const;
  Result<admin_api::UpdateAdminRes> UpdateAdmin(const Ctx& ctx,
                                                const admin_api::UpdateAdminReq& req) const;
  Result<admin_api::UpdateAdminPasswordRes> UpdateAdminPassword(
      const Ctx& ctx, const admin_api::UpdateAdminPasswordReq& req) const;
  Result<admin_api::DeleteAdminRes> DeleteAdmin(const Ctx& ctx,
                                                const admin_api::DeleteAdminReq& req) const;
  Result<admin_api::ResetPasswordRes> RestAdminPassword(
      const Ctx& ctx, const admin_api::ResetPasswordReq& req) const;
  Result<admin_api::ListAdminRes> ListAdmin(const Ctx& ctx,
                                            const admin_api::ListAdminReq& req) const;
  Result<admin_api::ListAdminLoginRecordRes> ListAdminLoginRecord(
      const Ctx& ctx, const admin_api::ListAdminLoginRecordReq& req) const;
  Result<admin_api::FirstPageRes> FirstPageOverview(const Ctx& ctx,
                                                    const admin_api::FirstPageReq& req) const;

  // The token check's lookup: asked with a fresh context, so the request's deadline does not
  // cut it short.
  Result<bool> TokenIsExist(std::string_view token) const;

 private:
  const std::shared_ptr<const biz::AdminUseCase> admin_use_;
};

}  // namespace lr::service
