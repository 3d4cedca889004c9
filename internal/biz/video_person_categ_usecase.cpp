#include "internal/biz/video_person_categ_usecase.h"

#include <utility>

#include "internal/util/id/id10.h"
#include "internal/util/sqlutil/unique_err.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

// A name clash (a unique-index violation on any engine) is the caller's mistake.
Error NameTakenAs400(Error err) {
  if (util::IsUniqueErr(err)) return xerror::RequestParamErr.ErrWithMsg("分类名称已存在");
  return err;
}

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
      auto counted = person_repo_->GetPersonCategCount(ctx, row.id, cmd.site_id);
      if (!counted.ok()) return counted.TakeError();
      n = *counted;
    }
    out.push_back({.categ = std::move(row), .person_count = n});
  }
  return out;
}

Error VideoPersonCategUseCase::AddPersonCateg(const Ctx& ctx, model::PersonCateg row) const {
  row.id = util::GenerateId10();
  return NameTakenAs400(person_repo_->AddPersonCateg(ctx, &row));
}

Error VideoPersonCategUseCase::UpdatePersonCateg(const Ctx& ctx,
                                                 const model::PersonCateg& row) const {
  return NameTakenAs400(person_repo_->UpdatePersonCateg(ctx, row));
}

}  // namespace lr::biz
