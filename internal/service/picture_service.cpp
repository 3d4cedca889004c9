#include "internal/service/picture_service.h"

#include <utility>
#include <vector>

namespace lr::service {

PictureSrvService::PictureSrvService(std::shared_ptr<const biz::PictureUseCase> p_use)
    : p_use_(std::move(p_use)) {}

Result<picture_api::PictureListRes> PictureSrvService::PictureList(
    const Ctx& ctx, const picture_api::PictureListReq& req) const {
  return p_use_->List(ctx, req);
}

Result<picture_api::PictureDetailRes> PictureSrvService::PictureDetail(
    const Ctx& ctx, const picture_api::PictureDetailReq& req) const {
  return p_use_->Detail(ctx, req);
}

Result<common_api::CommonRes> PictureSrvService::AddPicture(
    const Ctx& ctx, const picture_api::AddPictureReq& req) const {
  return p_use_->Add(ctx, req);
}

Result<common_api::CommonRes> PictureSrvService::UpdatePicture(
    const Ctx& ctx, const picture_api::UpdatePictureReq& req) const {
  return p_use_->Update(ctx, req);
}

Result<common_api::CommonRes> PictureSrvService::DelPicture(
    const Ctx& ctx, const picture_api::DelPictureReq& req) const {
  const std::vector<int64_t> ids(req.picture_id().begin(), req.picture_id().end());
  if (Error e = p_use_->store().DeletePicture(ctx, ids)) return e;
  return common_api::CommonRes{};
}

}  // namespace lr::service
