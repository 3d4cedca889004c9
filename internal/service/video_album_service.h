// The video album service: each route's request goes to the video use case's album operation,
// whose reply and failure come back unchanged.
#pragma once

#include <memory>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/video_usecase.h"

namespace lr::service {

namespace album_api = ::api::duvevi_vovi::v1::content::video::album;
namespace common_api = ::api::duvevi_vovi::v1::common;

class VideoAlbumServiceService final {
 public:
  explicit VideoAlbumServiceService(std::shared_ptr<const biz::VideoUsecase> v_use);

  Result<album_api::ListAlbumRes> ListAlbum(const Ctx& ctx,
                                            const album_api::ListAlbumReq& req) const;
  Result<common_api::CommonRes> AddAlbum(const Ctx& ctx, const album_api::AddAlbumReq& req) const;
  Result<common_api::CommonRes> UpdateAlbum(const Ctx& ctx,
                                            const album_api::UpdateAlbumReq& req) const;
  Result<common_api::CommonRes> DelAlbum(const Ctx& ctx, const album_api::DelAlbumReq& req) const;
  Result<album_api::AlbumGetVideoRes> AlbumGetVideo(const Ctx& ctx,
                                                    const album_api::AlbumGetVideoReq& req) const;
  Result<common_api::CommonRes> AddVideo(const Ctx& ctx,
                                         const album_api::AddAlbumVideoReq& req) const;
  Result<common_api::CommonRes> DelVideo(const Ctx& ctx,
                                         const album_api::DelAlbumVideoReq& req) const;
  Result<common_api::CommonRes> UpdateAlbumVideoOrder(
      const Ctx& ctx, const album_api::UpdateAlbumVideoOrderReq& req) const;

 private:
  const std::shared_ptr<const biz::VideoUsecase> v_use_;
};

}  // namespace lr::service
