/*
 * Hands the atlas operations to the shared chaptered steps, which kPictureWire sets up for this
 * module. The methods only choose the reply type and pick out the id that a step needs besides the
 * request.
 */
#include "internal/service/picture_service.h"

#include <utility>

namespace lr::service {

PictureSrvService::PictureSrvService(std::shared_ptr<const biz::ChapteredUseCase> p_use)
    : steps_(std::move(p_use), kPictureWire) {}

// The reply type is an explicit template argument because it cannot be deduced from the request.
Result<picture_api::PictureListRes> PictureSrvService::PictureList(
    const Ctx& ctx, const picture_api::PictureListReq& req) const {
  return steps_.List<picture_api::PictureListRes>(ctx, req);
}

Result<picture_api::PictureDetailRes> PictureSrvService::PictureDetail(
    const Ctx& ctx, const picture_api::PictureDetailReq& req) const {
  return steps_.Detail<picture_api::PictureDetailRes>(ctx, req.picture_id());
}

// Adding passes the site id, as no picture id exists yet; updating passes the picture id instead.
Result<common_api::CommonRes> PictureSrvService::AddPicture(
    const Ctx& ctx, const picture_api::AddPictureReq& req) const {
  return steps_.Add(ctx, req, req.site_id());
}

Result<common_api::CommonRes> PictureSrvService::UpdatePicture(
    const Ctx& ctx, const picture_api::UpdatePictureReq& req) const {
  return steps_.Update(ctx, req, req.picture_id());
}

Result<common_api::CommonRes> PictureSrvService::DelPicture(
    const Ctx& ctx, const picture_api::DelPictureReq& req) const {
  return steps_.Delete(ctx, req.picture_id());
}

}  // namespace lr::service
