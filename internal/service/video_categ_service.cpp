/*
 * Passes protobuf requests straight into the video use case and returns its Result as it is.
 * Unlike the area or person service, nothing is converted here, so the use case itself works with
 * the message types and a new message field needs no change in these methods. No Result is
 * inspected on the way, hence no failure branch.
 */
#include "internal/service/video_categ_service.h"

#include <utility>

namespace lr::service {

// Moving the by-value pointer into the member avoids a second reference count change.
VideoCategServiceService::VideoCategServiceService(std::shared_ptr<const biz::VideoUsecase> v_use)
    : v_use_(std::move(v_use)) {}

Result<categ_api::ListCategRes> VideoCategServiceService::ListCateg(
    const Ctx& ctx, const categ_api::ListCategReq& req) const {
  // The Result types match exactly, so success and failure take the same path.
  return v_use_->ListCateg(ctx, req);
}

Result<categ_api::ListAllCategRes> VideoCategServiceService::ListAllCateg(
    const Ctx& ctx, const categ_api::ListAllCategReq& req) const {
  return v_use_->ListAllCateg(ctx, req);
}

Result<common_api::CommonRes> VideoCategServiceService::AddCateg(
    const Ctx& ctx, const categ_api::AddCategReq& req) const {
  return v_use_->AddCateg(ctx, req);
}

Result<common_api::CommonRes> VideoCategServiceService::UpdateCateg(
    const Ctx& ctx, const categ_api::UpdateCategReq& req) const {
  return v_use_->UpdateCateg(ctx, req);
}

Result<common_api::CommonRes> VideoCategServiceService::DelCateg(
    const Ctx& ctx, const categ_api::DelCategReq& req) const {
  return v_use_->DelCateg(ctx, req);
}

Result<common_api::CommonRes> VideoCategServiceService::AddSubcateg(
    const Ctx& ctx, const categ_api::AddSubcategReq& req) const {
  return v_use_->AddSubcateg(ctx, req);
}

Result<common_api::CommonRes> VideoCategServiceService::UpdateSubcateg(
    const Ctx& ctx, const categ_api::UpdateSubcategReq& req) const {
  return v_use_->UpdateSubcateg(ctx, req);
}

Result<common_api::CommonRes> VideoCategServiceService::BatchUpdateCateg(
    const Ctx& ctx, const categ_api::BatchUpdateCategReq& req) const {
  return v_use_->BatchUpdateCateg(ctx, req);
}

}  // namespace lr::service
