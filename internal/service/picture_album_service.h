// The atlas album service: each route's request goes to the atlas use case's album operation,
// whose reply and failure come back unchanged; the delete goes to the album repository.
#pragma once

#include "internal/biz/picture_usecase.h"
#include "internal/service/taxonomy_services.h"

namespace lr::service {

namespace picture_album_api = ::api::duvevi_vovi::v1::content::picture::album;
namespace common_api = ::api::duvevi_vovi::v1::common;

class PictureAlbumServiceService final : public AlbumService<biz::PictureUsecase> {
 public:
  using AlbumService::AlbumService;

  Result<picture_album_api::AlbumGetPictureRes> AlbumGetPicture(
      const Ctx& ctx, const picture_album_api::AlbumGetPictureReq& req) const {
    return use_->AlbumMembers(ctx, req);
  }
  Result<common_api::CommonRes> AddPicture(const Ctx& ctx,
                                           const picture_album_api::AddAlbumPictureReq& req) const {
    return use_->AlbumAddMembers(ctx, req);
  }
  Result<common_api::CommonRes> DelPicture(const Ctx& ctx,
                                           const picture_album_api::DelAlbumPictureReq& req) const {
    return use_->AlbumDelMembers(ctx, req);
  }
  Result<common_api::CommonRes> UpdateAlbumPictureOrder(
      const Ctx& ctx, const picture_album_api::UpdateAlbumPictureOrderReq& req) const {
    return use_->UpdateAlbumMemberOrder(ctx, req);
  }
};

}  // namespace lr::service
