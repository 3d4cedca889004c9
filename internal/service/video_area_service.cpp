#include "internal/service/video_area_service.h"

#include <utility>

namespace lr::service {

VideoAreaServiceService::VideoAreaServiceService(std::shared_ptr<const biz::VideoUsecase> v_use)
    : v_use_(std::move(v_use)) {}

Result<area_api::ListAreaRes> VideoAreaServiceService::GetArea(
    const Ctx& ctx, const area_api::GetAreaReq& req) const {
  return v_use_->GetArea(ctx, req);
}

Result<common_api::CommonRes> VideoAreaServiceService::AddArea(
    const Ctx& ctx, const area_api::AddAreaReq& req) const {
  return v_use_->AddArea(ctx, req);
}

Result<common_api::CommonRes> VideoAreaServiceService::UpdateArea(
    const Ctx& ctx, const area_api::UpdateAreaReq& req) const {
  return v_use_->UpdateArea(ctx, req);
}

Result<common_api::CommonRes> VideoAreaServiceService::DelArea(
    const Ctx& ctx, const area_api::DelAreaReq& req) const {
  return v_use_->DelArea(ctx, req);
}

}  // namespace lr::service
