// The role service: each route's request becomes the role use case's form or the role
// repository's command, and the answer its reply.
#pragma once

#include <memory>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/video_role_usecase.h"
#include "lumenreel/v1/common/common.pb.h"
#include "lumenreel/v1/content/video/video_role.pb.h"

namespace lr::service {

namespace role_api = ::api::duvevi_vovi::v1::content::video::role;
namespace common_api = ::api::duvevi_vovi::v1::common;

class VideoRoleServiceService final {
 public:
  explicit VideoRoleServiceService(std::shared_ptr<const biz::VideoRoleUseCase> role_use);

  Result<role_api::ListRoleRes> ListRole(const Ctx& ctx, const role_api::ListRoleReq& req) const;
  Result<role_api::RoleDetailRes> RoleDetail(const Ctx& ctx,
                                             const role_api::RoleDetailReq& req) const;
  Result<common_api::CommonRes> AddRole(const Ctx& ctx, const role_api::AddRoleReq& req) const;
  Result<common_api::CommonRes> UpdateRole(const Ctx& ctx,
                                           const role_api::UpdateRoleReq& req) const;
  Result<common_api::CommonRes> DelRole(const Ctx& ctx, const role_api::DelRoleReq& req) const;

 private:
  const std::shared_ptr<const biz::VideoRoleUseCase> role_use_;
};

}  // namespace lr::service
