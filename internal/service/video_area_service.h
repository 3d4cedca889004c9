// The video area service: each route's request becomes the area use case's command, and its
// answer the reply. The spreadsheet import and the template of the contract are plain
// endpoints served ahead of their routes, so this service has no method for them.
#pragma once

#include <memory>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/video_area_usecase.h"
#include "lumenreel/v1/common/common.pb.h"
#include "lumenreel/v1/content/video/area.pb.h"

namespace lr::service {

namespace area_api = ::api::duvevi_vovi::v1::content::video::area;
namespace common_api = ::api::duvevi_vovi::v1::common;

class VideoAreaServiceService final {
 public:
  explicit VideoAreaServiceService(std::shared_ptr<const biz::VideoAreaUseCase> areas);

  Result<area_api::ListAreaRes> GetArea(const Ctx& ctx, const area_api::GetAreaReq& req) const;
  Result<common_api::CommonRes> AddArea(const Ctx& ctx, const area_api::AddAreaReq& req) const;
  Result<common_api::CommonRes> UpdateArea(const Ctx& ctx,
                                           const area_api::UpdateAreaReq& req) const;
  Result<common_api::CommonRes> DelArea(const Ctx& ctx, const area_api::DelAreaReq& req) const;

 private:
  const std::shared_ptr<const biz::VideoAreaUseCase> areas_;
};

}  // namespace lr::service
