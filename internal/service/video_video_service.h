// The video catalogue service: each route's request becomes the form or command of the video or
// Douban use case, or of the video repository, and the answer its reply; the delete goes
// straight to the video repository.
#pragma once

#include <memory>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/video_douban_usecase.h"
#include "internal/biz/video_video_usecase.h"
#include "lumenreel/v1/common/common.pb.h"
#include "lumenreel/v1/content/video/video_video.pb.h"

namespace lr::service {

namespace video_api = ::api::duvevi_vovi::v1::content::video;
namespace common_api = ::api::duvevi_vovi::v1::common;

class VideoVideoServiceService final {
 public:
  VideoVideoServiceService(std::shared_ptr<const biz::VideoVideoUseCase> video_use,
                           std::shared_ptr<const biz::VideoDoubanUseCase> douban_use);

  Result<video_api::VideoListRes> VideoList(const Ctx& ctx,
                                            const video_api::VideoListReq& req) const;
  Result<video_api::VideoDetailRes> VideoDetail(const Ctx& ctx,
                                                const video_api::VideoDetailReq& req) const;
  Result<video_api::VideoListByDoubanRes> VideoListByDouban(
      const Ctx& ctx, const video_api::VideoListByDoubanReq& req) const;
  Result<video_api::VideoDetailRes> VideoDetailByDouban(
      const Ctx& ctx, const video_api::VideoDetailByDoubanReq& req) const;
  Result<common_api::CommonRes> AddVideo(const Ctx& ctx, const video_api::AddVideoReq& req) const;
  Result<common_api::CommonRes> UpdateVideo(const Ctx& ctx,
                                            const video_api::UpdateVideoReq& req) const;
  Result<common_api::CommonRes> DelVideo(const Ctx& ctx, const video_api::DelVideoReq& req) const;

 private:
  const std::shared_ptr<const biz::VideoVideoUseCase> video_use_;
  const std::shared_ptr<const biz::VideoDoubanUseCase> douban_use_;
};

}  // namespace lr::service
