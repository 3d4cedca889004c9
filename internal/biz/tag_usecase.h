// The tag use case: one instance, made at start-up, behind the tag service and the tag
// spreadsheet import.
#pragma once

#include <memory>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/repo/tag_repo.h"
#include "lumenreel/v1/content/tag/tag.pb.h"

namespace lr::biz {

namespace tag_api = ::api::duvevi_vovi::v1::content::tag;

class TagUsecase final {
 public:
  explicit TagUsecase(std::shared_ptr<const repo::TagRepo> tag_repo);

  // One page of a site's tags, newest first, each with its number of links; a failing count
  // fails the whole list. sort and order are not read.
  Result<tag_api::ListTagRes> ListTag(const Ctx& ctx, const tag_api::ListTagReq& req) const;
  // A name its site and module hold: 400 "标签已存在". The site is not looked up.
  Result<tag_api::AddTagRes> AddTag(const Ctx& ctx, const tag_api::AddTagReq& req) const;
  // The spreadsheet import's target: one statement that creates the names the site and module
  // do not hold yet, each once, and skips the others. Success means every name now exists.
  Result<tag_api::AddTagRes> BatchAddTag(const Ctx& ctx, const tag_api::BatchAddTagReq& req) const;
  // The name and its copies in the tag's links; a name its site and module hold: 400
  // "标签已存在" and nothing changes.
  Result<tag_api::UpdateTagRes> UpdateTag(const Ctx& ctx, const tag_api::UpdateTagReq& req) const;
  // The links stay with tag id 0.
  Result<tag_api::DelTagRes> DelTag(const Ctx& ctx, const tag_api::DelTagReq& req) const;

 private:
  const std::shared_ptr<const repo::TagRepo> tag_repo_;
};

}  // namespace lr::biz
