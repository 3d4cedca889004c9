#include "internal/service/tag_service.h"

#include <utility>

namespace lr::service {

TagServiceService::TagServiceService(std::shared_ptr<const biz::TagUsecase> t_use)
    : t_use_(std::move(t_use)) {}

Result<tag_api::ListTagRes> TagServiceService::ListTag(const Ctx& ctx,
                                                       const tag_api::ListTagReq& req) const {
  return t_use_->ListTag(ctx, req);
}

Result<tag_api::AddTagRes> TagServiceService::AddTag(const Ctx& ctx,
                                                     const tag_api::AddTagReq& req) const {
  return t_use_->AddTag(ctx, req);
}

Result<tag_api::UpdateTagRes> TagServiceService::UpdateTag(const Ctx& ctx,
                                                           const tag_api::UpdateTagReq& req) const {
  return t_use_->UpdateTag(ctx, req);
}

Result<tag_api::DelTagRes> TagServiceService::DelTag(const Ctx& ctx,
                                                     const tag_api::DelTagReq& req) const {
  return t_use_->DelTag(ctx, req);
}

}  // namespace lr::service
