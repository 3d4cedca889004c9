#include "internal/service/video_role_service.h"

#include <utility>
#include <vector>

namespace lr::service {

VideoRoleServiceService::VideoRoleServiceService(std::shared_ptr<const biz::VideoUsecase> v_use)
    : v_use_(std::move(v_use)) {}

Result<role_api::ListRoleRes> VideoRoleServiceService::ListRole(
    const Ctx& ctx, const role_api::ListRoleReq& req) const {
  return v_use_->ListRole(ctx, req);
}

Result<role_api::RoleDetailRes> VideoRoleServiceService::RoleDetail(
    const Ctx& ctx, const role_api::RoleDetailReq& req) const {
  return v_use_->RoleDetail(ctx, req);
}

Result<common_api::CommonRes> VideoRoleServiceService::AddRole(
    const Ctx& ctx, const role_api::AddRoleReq& req) const {
  return v_use_->AddRole(ctx, req);
}

Result<common_api::CommonRes> VideoRoleServiceService::UpdateRole(
    const Ctx& ctx, const role_api::UpdateRoleReq& req) const {
  return v_use_->UpdateRole(ctx, req);
}

Result<common_api::CommonRes> VideoRoleServiceService::DelRole(
    const Ctx& ctx, const role_api::DelRoleReq& req) const {
  const std::vector<int64_t> ids(req.role_id().begin(), req.role_id().end());
  if (Error e = v_use_->RoleStore().DeleteRole(ctx, ids)) return e;
  return common_api::CommonRes();
}

}  // namespace lr::service
