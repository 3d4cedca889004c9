// The video type service: each route's request becomes the taxonomy use case's
// command, and its answer the reply.
#pragma once

#include <memory>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/taxonomy_usecase.h"
#include "lumenreel/v1/common/common.pb.h"
#include "lumenreel/v1/content/video/type.pb.h"

namespace lr::service {

namespace video_type_api = ::api::duvevi_vovi::v1::content::video::type;
namespace common_api = ::api::duvevi_vovi::v1::common;

// Holds no per-request data: context and request arrive with each call, and every method is const.
// The two list calls have reply messages of their own, while the four writes share CommonRes.
class VideoTypeServiceService final {
 public:
  // Explicit, so a use case pointer is not turned into a service by an implicit conversion.
  explicit VideoTypeServiceService(std::shared_ptr<const biz::TaxonomyUseCase> taxonomy);

  Result<video_type_api::ListTypeRes> ListType(const Ctx& ctx,
                                               const video_type_api::ListTypeReq& req) const;
  Result<video_type_api::ListTypeByCategRes> ListTypeByCateg(
      const Ctx& ctx, const video_type_api::ListTypeByCategReq& req) const;
  Result<common_api::CommonRes> AddType(const Ctx& ctx,
                                        const video_type_api::AddTypeReq& req) const;
  Result<common_api::CommonRes> UpdateType(const Ctx& ctx,
                                           const video_type_api::UpdateTypeReq& req) const;
  Result<common_api::CommonRes> DelType(const Ctx& ctx,
                                        const video_type_api::DelTypeReq& req) const;
  Result<common_api::CommonRes> BatchUpdateType(
      const Ctx& ctx, const video_type_api::BatchUpdateTypeReq& req) const;

 private:
  // Shared ownership keeps the use case alive as long as the service. The pointer is fixed at
  // construction, and its const target limits the service to the use case's const methods.
  const std::shared_ptr<const biz::TaxonomyUseCase> taxonomy_;
};

}  // namespace lr::service
