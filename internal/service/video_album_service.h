// The video album service: each route's request becomes the taxonomy use case's
// command, and its answer the reply.
#pragma once

#include <memory>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/taxonomy_usecase.h"
#include "lumenreel/v1/common/common.pb.h"
#include "lumenreel/v1/content/video/album.pb.h"

namespace lr::service {

namespace video_album_api = ::api::duvevi_vovi::v1::content::video::album;
namespace common_api = ::api::duvevi_vovi::v1::common;

// Holds nothing but the use case pointer, so calls share no per-request state here: what a method
// needs comes in through ctx and req, and what it yields goes out as a Result, holding a reply or
// a failure. Every method is const and the use case is reached through a pointer to const, so only
// its const operations can be called.
class VideoAlbumServiceService final {
 public:
  // Takes a share in the use case's ownership, so the use case lives at least as long as this
  // service.
  explicit VideoAlbumServiceService(std::shared_ptr<const biz::TaxonomyUseCase> taxonomy);

  Result<video_album_api::ListAlbumRes> ListAlbum(const Ctx& ctx,
                                                  const video_album_api::ListAlbumReq& req) const;
  Result<common_api::CommonRes> AddAlbum(const Ctx& ctx,
                                         const video_album_api::AddAlbumReq& req) const;
  Result<common_api::CommonRes> UpdateAlbum(const Ctx& ctx,
                                            const video_album_api::UpdateAlbumReq& req) const;
  Result<common_api::CommonRes> DelAlbum(const Ctx& ctx,
                                         const video_album_api::DelAlbumReq& req) const;
  // The album's members, newest link first; the video id is decimal text, empty for all.
  Result<video_album_api::AlbumGetVideoRes> AlbumGetVideo(
      const Ctx& ctx, const video_album_api::AlbumGetVideoReq& req) const;
  Result<common_api::CommonRes> AddVideo(const Ctx& ctx,
                                         const video_album_api::AddAlbumVideoReq& req) const;
  Result<common_api::CommonRes> DelVideo(const Ctx& ctx,
                                         const video_album_api::DelAlbumVideoReq& req) const;
  Result<common_api::CommonRes> UpdateAlbumVideoOrder(
      const Ctx& ctx, const video_album_api::UpdateAlbumVideoOrderReq& req) const;

 private:
  // Const itself as well as pointing to const: it is set once at construction and cannot be
  // reseated, which also rules out assigning one service to another.
  const std::shared_ptr<const biz::TaxonomyUseCase> taxonomy_;
};

}  // namespace lr::service
