// The tag service: list, add, rename and delete turn their request into the tag use case's
// rows and command, and its answer into the reply. The batch-add and template methods are left
// unbound: the plain import and template endpoints answer their paths.
#pragma once

#include <memory>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/tag_usecase.h"
#include "lumenreel/v1/content/tag/tag.pb.h"

namespace lr::service {

namespace tag_api = ::api::duvevi_vovi::v1::content::tag;

class TagServiceService final {
 public:
  explicit TagServiceService(std::shared_ptr<const biz::TagUseCase> t_use);

  // sort and order are not read.
  Result<tag_api::ListTagRes> ListTag(const Ctx& ctx, const tag_api::ListTagReq& req) const;
  Result<tag_api::AddTagRes> AddTag(const Ctx& ctx, const tag_api::AddTagReq& req) const;
  Result<tag_api::UpdateTagRes> UpdateTag(const Ctx& ctx, const tag_api::UpdateTagReq& req) const;
  Result<tag_api::DelTagRes> DelTag(const Ctx& ctx, const tag_api::DelTagReq& req) const;

 private:
  const std::shared_ptr<const biz::TagUseCase> t_use_;
};

}  // namespace lr::service
