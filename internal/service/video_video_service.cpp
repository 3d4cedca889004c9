#include "internal/service/video_video_service.h"

#include <utility>
#include <vector>

namespace lr::service {

VideoVideoServiceService::VideoVideoServiceService(std::shared_ptr<const biz::VideoUsecase> v_use)
    : v_use_(std::move(v_use)) {}

Result<video_api::VideoListRes> VideoVideoServiceService::VideoList(
    const Ctx& ctx, const video_api::VideoListReq& req) const {
  return v_use_->VideoList(ctx, req);
}

Result<video_api::VideoDetailRes> VideoVideoServiceService::VideoDetail(
    const Ctx& ctx, const video_api::VideoDetailReq& req) const {
  return v_use_->VideoDetail(ctx, req);
}

Result<video_api::VideoListByDoubanRes> VideoVideoServiceService::VideoListByDouban(
    const Ctx& ctx, const video_api::VideoListByDoubanReq& req) const {
  return v_use_->VideoListByDouban(ctx, req);
}

Result<video_api::VideoDetailRes> VideoVideoServiceService::VideoDetailByDouban(
    const Ctx& ctx, const video_api::VideoDetailByDoubanReq& req) const {
  return v_use_->VideoDetailByDouban(ctx, req);
}

Result<common_api::CommonRes> VideoVideoServiceService::AddVideo(
    const Ctx& ctx, const video_api::AddVideoReq& req) const {
  return v_use_->AddVideo(ctx, req);
}

Result<common_api::CommonRes> VideoVideoServiceService::UpdateVideo(
    const Ctx& ctx, const video_api::UpdateVideoReq& req) const {
  return v_use_->UpdateVideo(ctx, req);
}

Result<common_api::CommonRes> VideoVideoServiceService::DelVideo(
    const Ctx& ctx, const video_api::DelVideoReq& req) const {
  const std::vector<int64_t> ids(req.video_id().begin(), req.video_id().end());
  if (Error e = v_use_->VideoStore().DeleteVideo(ctx, ids)) return e;
  return common_api::CommonRes();
}

}  // namespace lr::service
