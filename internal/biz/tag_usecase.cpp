/*
 * Passes tag reads and writes to the repository, adding link counts to a listed page and turning a
 * name clash on a single add or update into the duplicate-tag message.
 */
#include "internal/biz/tag_usecase.h"

#include <utility>

#include "internal/biz/name_clash.h"

namespace lr::biz {
namespace {

constexpr char kTagExists[] = "标签已存在";

}  // namespace

TagUseCase::TagUseCase(std::shared_ptr<const repo::TagRepo> tag_repo)
    : tag_repo_(std::move(tag_repo)) {}

Result<CountedTagList> TagUseCase::ListTag(const Ctx& ctx, const repo::GetTagCmd& cmd) const {
  auto page = tag_repo_->GetTagList(ctx, cmd);
  if (!page.ok()) return page.TakeError();
  CountedTagList list;
  list.tags.reserve(page->tags.size());
  for (model::Tag& row : page->tags) {
    // One count query per row: a page of 20 tags makes 21 repository calls.
    auto links = tag_repo_->GetRelationCount(ctx, row.id);
    if (!links.ok()) return links.TakeError();
    // Moving row is safe only after its id has been used for the count.
    list.tags.push_back({.tag = std::move(row), .links = *links});
  }
  list.total = page->total;
  return list;
}

Error TagUseCase::AddTag(const Ctx& ctx, const model::Tag& row) const {
  return ClashAs(tag_repo_->AddTag(ctx, row), kTagExists);
}

Error TagUseCase::BatchAddTag(const Ctx& ctx, const std::vector<model::Tag>& rows) const {
  // No ClashAs here, so a failure keeps the repository's own error.
  return tag_repo_->BatchAddTag(ctx, rows);
}

Error TagUseCase::UpdateTag(const Ctx& ctx, const model::Tag& row) const {
  return ClashAs(tag_repo_->UpdateTag(ctx, row), kTagExists);
}

Error TagUseCase::DelTag(const Ctx& ctx, const std::vector<int64_t>& ids) const {
  return tag_repo_->DeleteTag(ctx, ids);
}

}  // namespace lr::biz
