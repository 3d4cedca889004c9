#include "internal/service/picture_album_service.h"

#include <utility>

namespace lr::service {

PictureAlbumServiceService::PictureAlbumServiceService(
    std::shared_ptr<const biz::PictureUsecase> p_use)
    : p_use_(std::move(p_use)) {}

Result<picture_album_api::ListAlbumRes> PictureAlbumServiceService::ListAlbum(
    const Ctx& ctx, const picture_album_api::ListAlbumReq& req) const {
  return p_use_->ListAlbum(ctx, req);
}

Result<common_api::CommonRes> PictureAlbumServiceService::AddAlbum(
    const Ctx& ctx, const picture_album_api::AddAlbumReq& req) const {
  return p_use_->AddAlbum(ctx, req);
}

Result<common_api::CommonRes> PictureAlbumServiceService::UpdateAlbum(
    const Ctx& ctx, const picture_album_api::UpdateAlbumReq& req) const {
  return p_use_->UpdateAlbum(ctx, req);
}

Result<common_api::CommonRes> PictureAlbumServiceService::DelAlbum(
    const Ctx& ctx, const picture_album_api::DelAlbumReq& req) const {
  if (Error e =
          p_use_->album_repo().DeleteAlbum(ctx, {req.album_id().begin(), req.album_id().end()})) {
    return e;
  }
  return common_api::CommonRes{};
}

Result<picture_album_api::AlbumGetPictureRes> PictureAlbumServiceService::AlbumGetPicture(
    const Ctx& ctx, const picture_album_api::AlbumGetPictureReq& req) const {
  return p_use_->AlbumGetPicture(ctx, req);
}

Result<common_api::CommonRes> PictureAlbumServiceService::AddPicture(
    const Ctx& ctx, const picture_album_api::AddAlbumPictureReq& req) const {
  return p_use_->AlbumAddPicture(ctx, req);
}

Result<common_api::CommonRes> PictureAlbumServiceService::DelPicture(
    const Ctx& ctx, const picture_album_api::DelAlbumPictureReq& req) const {
  return p_use_->AlbumDelPicture(ctx, req);
}

Result<common_api::CommonRes> PictureAlbumServiceService::UpdateAlbumPictureOrder(
    const Ctx& ctx, const picture_album_api::UpdateAlbumPictureOrderReq& req) const {
  return p_use_->UpdateAlbumPictureOrder(ctx, req);
}

}  // namespace lr::service
