#include "internal/service/video_album_service.h"

#include <utility>

namespace lr::service {

VideoAlbumServiceService::VideoAlbumServiceService(std::shared_ptr<const biz::VideoUsecase> v_use)
    : v_use_(std::move(v_use)) {}

Result<album_api::ListAlbumRes> VideoAlbumServiceService::ListAlbum(
    const Ctx& ctx, const album_api::ListAlbumReq& req) const {
  return v_use_->ListAlbum(ctx, req);
}

Result<common_api::CommonRes> VideoAlbumServiceService::AddAlbum(
    const Ctx& ctx, const album_api::AddAlbumReq& req) const {
  return v_use_->AddAlbum(ctx, req);
}

Result<common_api::CommonRes> VideoAlbumServiceService::UpdateAlbum(
    const Ctx& ctx, const album_api::UpdateAlbumReq& req) const {
  return v_use_->UpdateAlbum(ctx, req);
}

Result<common_api::CommonRes> VideoAlbumServiceService::DelAlbum(
    const Ctx& ctx, const album_api::DelAlbumReq& req) const {
  return v_use_->DelAlbum(ctx, req);
}

Result<album_api::AlbumGetVideoRes> VideoAlbumServiceService::AlbumGetVideo(
    const Ctx& ctx, const album_api::AlbumGetVideoReq& req) const {
  return v_use_->AlbumGetVideo(ctx, req);
}

Result<common_api::CommonRes> VideoAlbumServiceService::AddVideo(
    const Ctx& ctx, const album_api::AddAlbumVideoReq& req) const {
  return v_use_->AlbumAddVideo(ctx, req);
}

Result<common_api::CommonRes> VideoAlbumServiceService::DelVideo(
    const Ctx& ctx, const album_api::DelAlbumVideoReq& req) const {
  return v_use_->AlbumDelVideo(ctx, req);
}

Result<common_api::CommonRes> VideoAlbumServiceService::UpdateAlbumVideoOrder(
    const Ctx& ctx, const album_api::UpdateAlbumVideoOrderReq& req) const {
  return v_use_->UpdateAlbumVideoOrder(ctx, req);
}

}  // namespace lr::service
