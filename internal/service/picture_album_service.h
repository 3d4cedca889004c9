// The atlas album service: each route's request goes to the atlas use case's album operation,
// whose reply and failure come back unchanged.
#pragma once

#include <memory>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/picture_usecase.h"

namespace lr::service {

namespace picture_album_api = ::api::duvevi_vovi::v1::content::picture::album;
namespace common_api = ::api::duvevi_vovi::v1::common;

class PictureAlbumServiceService final {
 public:
  explicit PictureAlbumServiceService(std::shared_ptr<const biz::PictureUsecase> p_use);

  Result<picture_album_api::ListAlbumRes> ListAlbum(
      const Ctx& ctx, const picture_album_api::ListAlbumReq& req) const;
  Result<common_api::CommonRes> AddAlbum(const Ctx& ctx,
                                         const picture_album_api::AddAlbumReq& req) const;
  Result<common_api::CommonRes> UpdateAlbum(const Ctx& ctx,
                                            const picture_album_api::UpdateAlbumReq& req) const;
  Result<common_api::CommonRes> DelAlbum(const Ctx& ctx,
                                         const picture_album_api::DelAlbumReq& req) const;
  Result<picture_album_api::AlbumGetPictureRes> AlbumGetPicture(
      const Ctx& ctx, const picture_album_api::AlbumGetPictureReq& req) const;
  Result<common_api::CommonRes> AddPicture(const Ctx& ctx,
                                           const picture_album_api::AddAlbumPictureReq& req) const;
  Result<common_api::CommonRes> DelPicture(const Ctx& ctx,
                                           const picture_album_api::DelAlbumPictureReq& req) const;
  Result<common_api::CommonRes> UpdateAlbumPictureOrder(
      const Ctx& ctx, const picture_album_api::UpdateAlbumPictureOrderReq& req) const;

 private:
  const std::shared_ptr<const biz::PictureUsecase> p_use_;
};

}  // namespace lr::service
