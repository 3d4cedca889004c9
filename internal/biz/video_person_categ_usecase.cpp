/*
 * Lists, adds and updates person categories through the person repository, counting persons per
 * category on request and giving ClashAs a fixed text for a name already taken.
 */
#include "internal/biz/video_person_categ_usecase.h"

#include <utility>

#include "internal/biz/name_clash.h"
#include "internal/util/id/id10.h"

namespace lr::biz {
namespace {

constexpr char kCategNameTaken[] = "分类名称已存在";

}  // namespace

VideoPersonCategUseCase::VideoPersonCategUseCase(
    std::shared_ptr<const repo::PersonRepo> person_repo)
    : person_repo_(std::move(person_repo)) {}

Result<std::vector<CountedPersonCateg>> VideoPersonCategUseCase::ListPersonCateg(
    const Ctx& ctx, const repo::GetPersonCategCmd& cmd, bool count) const {
  auto rows = person_repo_->GetPersonCategList(ctx, cmd);
  if (!rows.ok()) return rows.TakeError();
  std::vector<CountedPersonCateg> out;
  for (auto& row : *rows) {
    int64_t n = 0;
    if (count) {
      // One more query per category: a list of 20 takes 21 calls. The first count that fails drops
      // the whole list.
      auto counted = person_repo_->GetPersonCategCount(ctx, row.id, cmd.site_id);
      if (!counted.ok()) return counted.TakeError();
      n = *counted;
    }
    // The row is moved away only here, after its id has served the count.
    out.push_back({.categ = std::move(row), .person_count = n});
  }
  return out;
}

Error VideoPersonCategUseCase::AddPersonCateg(const Ctx& ctx, model::PersonCateg row) const {
  // Replaces whatever id was sent; row is the method's own copy, so the caller's record keeps its
  // id.
  row.id = util::GenerateId10();
  return ClashAs(person_repo_->AddPersonCateg(ctx, &row), kCategNameTaken);
}

Error VideoPersonCategUseCase::UpdatePersonCateg(const Ctx& ctx,
                                                 const model::PersonCateg& row) const {
  return ClashAs(person_repo_->UpdatePersonCateg(ctx, row), kCategNameTaken);
}

}  // namespace lr::biz
