// The atlas album service: each route's request becomes the taxonomy use case's
// command, and its answer the reply.
#pragma once

#include <memory>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/taxonomy_usecase.h"
#include "lumenreel/v1/common/common.pb.h"
#include "lumenreel/v1/content/picture/album.pb.h"

namespace lr::service {

namespace picture_album_api = ::api::duvevi_vovi::v1::content::picture::album;
namespace common_api = ::api::duvevi_vovi::v1::common;

// Holds no state of its own besides the use case, and every operation is const, so one instance
// can serve all the routes bound to it.
class PictureAlbumServiceService final {
 public:
  // The pointer must not be null: the operations dereference it without a check.
  explicit PictureAlbumServiceService(std::shared_ptr<const biz::TaxonomyUseCase> taxonomy);

  // Each album in the reply carries its picture count.
  Result<picture_album_api::ListAlbumRes> ListAlbum(
      const Ctx& ctx, const picture_album_api::ListAlbumReq& req) const;
  // Success is the empty common reply, so the caller does not learn the new album's id from it.
  Result<common_api::CommonRes> AddAlbum(const Ctx& ctx,
                                         const picture_album_api::AddAlbumReq& req) const;
  Result<common_api::CommonRes> UpdateAlbum(const Ctx& ctx,
                                            const picture_album_api::UpdateAlbumReq& req) const;
  // The album_id field is read as a list of ids.
  Result<common_api::CommonRes> DelAlbum(const Ctx& ctx,
                                         const picture_album_api::DelAlbumReq& req) const;
  // The album's members, newest link first; the picture id is decimal text, empty for all.
  Result<picture_album_api::AlbumGetPictureRes> AlbumGetPicture(
      const Ctx& ctx, const picture_album_api::AlbumGetPictureReq& req) const;
  // Links pictures to an album; the picture_id field is read as a list.
  Result<common_api::CommonRes> AddPicture(const Ctx& ctx,
                                           const picture_album_api::AddAlbumPictureReq& req) const;
  // Takes the same album and id list as AddPicture and goes to the member removal, not to the
  // deletion of pictures.
  Result<common_api::CommonRes> DelPicture(const Ctx& ctx,
                                           const picture_album_api::DelAlbumPictureReq& req) const;
  Result<common_api::CommonRes> UpdateAlbumPictureOrder(
      const Ctx& ctx, const picture_album_api::UpdateAlbumPictureOrderReq& req) const;

 private:
  // Shared ownership keeps the use case alive as long as this service, and the const pointer
  // cannot be redirected after construction.
  const std::shared_ptr<const biz::TaxonomyUseCase> taxonomy_;
};

}  // namespace lr::service
