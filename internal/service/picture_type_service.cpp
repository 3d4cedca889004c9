/*
 * Forwards the type operations to the atlas use case, which takes the API messages themselves.
 * There are therefore no converters here as there are for categories and albums, and a change to a
 * request or reply message reaches the use case directly.
 */
#include "internal/service/picture_type_service.h"

#include <utility>

namespace lr::service {

PictureTypeServiceService::PictureTypeServiceService(
    std::shared_ptr<const biz::PictureUsecase> p_use)
    : p_use_(std::move(p_use)) {}

// The result is returned without an ok check, because a failure and a reply share the same Result
// type on both sides.
Result<picture_type_api::ListTypeRes> PictureTypeServiceService::ListType(
    const Ctx& ctx, const picture_type_api::ListTypeReq& req) const {
  return p_use_->ListType(ctx, req);
}

Result<picture_type_api::ListTypeByCategRes> PictureTypeServiceService::ListTypeByCateg(
    const Ctx& ctx, const picture_type_api::ListTypeByCategReq& req) const {
  return p_use_->ListTypeByCateg(ctx, req);
}

// The use case already answers with CommonRes, so no Done is needed to turn an error into the
// empty reply.
Result<common_api::CommonRes> PictureTypeServiceService::AddType(
    const Ctx& ctx, const picture_type_api::AddTypeReq& req) const {
  return p_use_->AddType(ctx, req);
}

Result<common_api::CommonRes> PictureTypeServiceService::UpdateType(
    const Ctx& ctx, const picture_type_api::UpdateTypeReq& req) const {
  return p_use_->UpdateType(ctx, req);
}

Result<common_api::CommonRes> PictureTypeServiceService::DelType(
    const Ctx& ctx, const picture_type_api::DelTypeReq& req) const {
  return p_use_->DelType(ctx, req);
}

Result<common_api::CommonRes> PictureTypeServiceService::BatchUpdateType(
    const Ctx& ctx, const picture_type_api::BatchUpdateTypeReq& req) const {
  return p_use_->BatchUpdateType(ctx, req);
}

}  // namespace lr::service
