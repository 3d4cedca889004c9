/*
 * Passes each video type request with its context to the use case and returns that call's result
 * untouched. No method reads a request field, maps a reply or keeps anything between calls, so
 * checks, defaults and error texts are whatever the use case yields.
 */
#include "internal/service/video_type_service.h"

#include <utility>

namespace lr::service {

VideoTypeServiceService::VideoTypeServiceService(std::shared_ptr<const biz::VideoUsecase> v_use)
    : v_use_(std::move(v_use)) {}

// The use case already answers with the wire message, so there is no mapping step and an error
// travels up as it is.
Result<type_api::ListTypeRes> VideoTypeServiceService::ListType(
    const Ctx& ctx, const type_api::ListTypeReq& req) const {
  return v_use_->ListType(ctx, req);
}

Result<type_api::ListTypeByCategRes> VideoTypeServiceService::ListTypeByCateg(
    const Ctx& ctx, const type_api::ListTypeByCategReq& req) const {
  return v_use_->ListTypeByCateg(ctx, req);
}

Result<common_api::CommonRes> VideoTypeServiceService::AddType(
    const Ctx& ctx, const type_api::AddTypeReq& req) const {
  return v_use_->AddType(ctx, req);
}

Result<common_api::CommonRes> VideoTypeServiceService::UpdateType(
    const Ctx& ctx, const type_api::UpdateTypeReq& req) const {
  return v_use_->UpdateType(ctx, req);
}

Result<common_api::CommonRes> VideoTypeServiceService::DelType(
    const Ctx& ctx, const type_api::DelTypeReq& req) const {
  return v_use_->DelType(ctx, req);
}

Result<common_api::CommonRes> VideoTypeServiceService::BatchUpdateType(
    const Ctx& ctx, const type_api::BatchUpdateTypeReq& req) const {
  return v_use_->BatchUpdateType(ctx, req);
}

}  // namespace lr::service
