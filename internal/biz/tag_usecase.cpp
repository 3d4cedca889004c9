#include "internal/biz/tag_usecase.h"

#include <utility>
#include <vector>

#include "internal/util/sqlutil/unique_err.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

constexpr char kTagExists[] = "标签已存在";

Error ClashAsTagExists(Error err) {
  if (util::IsUniqueErr(err)) return xerror::RequestParamErr.ErrWithMsg(kTagExists);
  return err;
}

}  // namespace

TagUsecase::TagUsecase(std::shared_ptr<const repo::TagRepo> tag_repo)
    : tag_repo_(std::move(tag_repo)) {}

Result<tag_api::ListTagRes> TagUsecase::ListTag(const Ctx& ctx,
                                                const tag_api::ListTagReq& req) const {
  repo::GetTagCmd cmd;
  cmd.module = req.module();
  cmd.tag_id = req.tag_id();
  cmd.tag_keyword = req.tag_keyword();
  cmd.site_id = req.site_id();
  cmd.offset = req.offset();
  cmd.limit = req.limit();
  auto page = tag_repo_->GetTagList(ctx, cmd);
  if (!page.ok()) return page.TakeError();
  tag_api::ListTagRes res;
  for (const model::Tag& row : page->tags) {
    auto links = tag_repo_->GetRelationCount(ctx, row.id);
    if (!links.ok()) return links.TakeError();
    tag_api::Tag* t = res.add_tags();
    t->set_tag_id(row.id);
    t->set_tag_name(row.name);
    t->set_tag_module(static_cast<tag_api::ModuleType>(row.module));
    t->set_tag_count(*links);
    t->set_created_at(row.created_at);
  }
  res.set_total(static_cast<int32_t>(page->total));
  return res;
}

Result<tag_api::AddTagRes> TagUsecase::AddTag(const Ctx& ctx, const tag_api::AddTagReq& req) const {
  model::Tag row;
  row.name = req.tag_name();
  row.module = req.tag_module();
  row.site_id = req.site_id();
  if (Error e = ClashAsTagExists(tag_repo_->AddTag(ctx, row))) return e;
  return tag_api::AddTagRes();
}

Result<tag_api::AddTagRes> TagUsecase::BatchAddTag(const Ctx& ctx,
                                                   const tag_api::BatchAddTagReq& req) const {
  std::vector<model::Tag> rows;
  rows.reserve(static_cast<size_t>(req.tags_size()));
  for (const tag_api::SimpleTag& tag : req.tags()) {
    model::Tag row;
    row.name = tag.tag_name();
    row.module = tag.tag_module();
    row.site_id = req.site_id();
    rows.push_back(std::move(row));
  }
  if (Error e = tag_repo_->BatchAddTag(ctx, rows)) return e;
  return tag_api::AddTagRes();
}

Result<tag_api::UpdateTagRes> TagUsecase::UpdateTag(const Ctx& ctx,
                                                    const tag_api::UpdateTagReq& req) const {
  model::Tag row;
  row.id = req.tag_id();
  row.name = req.tag_name();
  if (Error e = ClashAsTagExists(tag_repo_->UpdateTag(ctx, row))) return e;
  return tag_api::UpdateTagRes();
}

Result<tag_api::DelTagRes> TagUsecase::DelTag(const Ctx& ctx, const tag_api::DelTagReq& req) const {
  const std::vector<int64_t> ids(req.tag_id().begin(), req.tag_id().end());
  if (Error e = tag_repo_->DeleteTag(ctx, ids)) return e;
  return tag_api::DelTagRes();
}

}  // namespace lr::biz
