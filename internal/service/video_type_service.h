// The video type service: each route's request goes to the video use case's operation of the
// same name, whose reply and failure come back unchanged.
#pragma once

#include <memory>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/video_usecase.h"

namespace lr::service {

namespace type_api = ::api::duvevi_vovi::v1::content::video::type;
namespace common_api = ::api::duvevi_vovi::v1::common;

class VideoTypeServiceService final {
 public:
  explicit VideoTypeServiceService(std::shared_ptr<const biz::VideoUsecase> v_use);

  Result<type_api::ListTypeRes> ListType(const Ctx& ctx, const type_api::ListTypeReq& req) const;
  Result<type_api::ListTypeByCategRes> ListTypeByCateg(
      const Ctx& ctx, const type_api::ListTypeByCategReq& req) const;
  Result<common_api::CommonRes> AddType(const Ctx& ctx, const type_api::AddTypeReq& req) const;
  Result<common_api::CommonRes> UpdateType(const Ctx& ctx,
                                           const type_api::UpdateTypeReq& req) const;
  Result<common_api::CommonRes> DelType(const Ctx& ctx, const type_api::DelTypeReq& req) const;
  Result<common_api::CommonRes> BatchUpdateType(const Ctx& ctx,
                                                const type_api::BatchUpdateTypeReq& req) const;

 private:
  const std::shared_ptr<const biz::VideoUsecase> v_use_;
};

}  // namespace lr::service
