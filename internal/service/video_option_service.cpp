#include "internal/service/video_option_service.h"

#include <utility>

namespace lr::service {

VideoOptionServiceService::VideoOptionServiceService(std::shared_ptr<const biz::VideoUsecase> v_use)
    : v_use_(std::move(v_use)) {}

Result<option_api::GetOptionRes> VideoOptionServiceService::GetOption(
    const Ctx& ctx, const option_api::GetOptionReq& req) const {
  return v_use_->GetOption(ctx, req);
}

Result<common_api::CommonRes> VideoOptionServiceService::UpdateOption(
    const Ctx& ctx, const option_api::UpdateOptionReq& req) const {
  return v_use_->UpdateOption(ctx, req);
}

}  // namespace lr::service
