#include "internal/service/picture_service.h"

#include <utility>
#include <vector>

#include "internal/service/chaptered_fields.h"
#include "internal/service/empty_reply.h"

namespace lr::service {

PictureSrvService::PictureSrvService(std::shared_ptr<const biz::ChapteredUseCase> p_use)
    : p_use_(std::move(p_use)) {}

Result<picture_api::PictureListRes> PictureSrvService::PictureList(
    const Ctx& ctx, const picture_api::PictureListReq& req) const {
  auto page = p_use_->List(ctx, ChapteredQueryOf(req, kPictureWire));
  if (!page.ok()) return page.TakeError();
  picture_api::PictureListRes res;
  WriteChapteredList(*page, kPictureWire, &res);
  return res;
}

Result<picture_api::PictureDetailRes> PictureSrvService::PictureDetail(
    const Ctx& ctx, const picture_api::PictureDetailReq& req) const {
  auto view = p_use_->Detail(ctx, req.picture_id());
  if (!view.ok()) return view.TakeError();
  picture_api::PictureDetailRes res;
  WriteChapteredDetail(*view, kPictureWire, &res);
  return res;
}

Result<common_api::CommonRes> PictureSrvService::AddPicture(
    const Ctx& ctx, const picture_api::AddPictureReq& req) const {
  biz::ChapteredForm form = ChapteredFormOf(req, kPictureWire);
  form.item.site_id = req.site_id();
  return Done(p_use_->Add(ctx, form));
}

Result<common_api::CommonRes> PictureSrvService::UpdatePicture(
    const Ctx& ctx, const picture_api::UpdatePictureReq& req) const {
  biz::ChapteredForm form = ChapteredFormOf(req, kPictureWire);
  form.item.id = req.picture_id();
  return Done(p_use_->Update(ctx, form));
}

Result<common_api::CommonRes> PictureSrvService::DelPicture(
    const Ctx& ctx, const picture_api::DelPictureReq& req) const {
  const std::vector<int64_t> ids(req.picture_id().begin(), req.picture_id().end());
  return Done(p_use_->Delete(ctx, ids));
}

}  // namespace lr::service
