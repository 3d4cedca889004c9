/*
 * Reads a role with its tags and popularity windows, and adds or updates one with its tags,
 * keywords and popularity record. Each write runs wholly inside one transaction, checks included,
 * so an error at any step is handed to ExecTx. An add first asks whether the role exists and then
 * draws an id, which the dependent rows share. An update starts from the stored popularity record,
 * since the new popularity is derived from it.
 */
#include "internal/biz/video_role_usecase.h"

#include <chrono>
#include <cstdint>
#include <utility>

#include "internal/biz/catalogue_rules.h"
#include "internal/biz/keyword_split.h"
#include "internal/biz/score_tenths.h"
#include "internal/biz/stored_extra.h"
#include "internal/constant/types.h"
#include "internal/util/id/id10.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

model::Extra RoleExtra(const RoleForm& form, int64_t role_id, int32_t star) {
  return FormExtra(form.extra, role_id, constant::kModuleRole, star);
}

// Shared by add and update, so both write their tag links under the role module and the role's id.
repo::EditResTagCmd RoleTags(const RoleForm& form, int64_t role_id) {
  return {.module = constant::kModuleRole, .res_id = role_id, .tags = form.tags};
}

}  // namespace

VideoRoleUseCase::VideoRoleUseCase(std::shared_ptr<const repo::RoleRepo> role_repo,
                                   std::shared_ptr<const repo::TagRepo> tag_repo,
                                   std::shared_ptr<const repo::ExtraRepo> extra_repo,
                                   std::shared_ptr<const repo::KeywordRepo> keyword_repo,
                                   std::shared_ptr<const repo::Transactor> data)
    : role_repo_(std::move(role_repo)),
      tag_repo_(std::move(tag_repo)),
      extra_repo_(std::move(extra_repo)),
      keyword_repo_(std::move(keyword_repo)),
      data_(std::move(data)) {}

Result<RoleView> VideoRoleUseCase::RoleDetail(const Ctx& ctx, int64_t role_id) const {
  // The role is read first; an unknown id returns its error before any tag or window query.
  auto detail = role_repo_->GetRoleDetail(ctx, role_id);
  if (!detail.ok()) return detail.TakeError();
  auto tags = tag_repo_->GetResTag(ctx, role_id);
  if (!tags.ok()) return tags.TakeError();
  // The moment is taken once and handed over, so the windows do not depend on a later clock
  // reading.
  const auto now = std::chrono::system_clock::now();
  auto pop = GetPopWindows(ctx, *extra_repo_, role_id, now);
  if (!pop.ok()) return pop.TakeError();
  return RoleView{.detail = std::move(*detail), .tags = std::move(*tags), .pop = *pop};
}

Error VideoRoleUseCase::AddRole(const Ctx& ctx, const RoleForm& form) const {
  return data_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    const model::Role& sent = form.role;
    // Asked on tx with site, video and name together, so the answer and the insert belong to the
    // same transaction.
    auto taken = role_repo_->RoleExisted(tx, sent.site_id, sent.video_id, sent.name);
    if (!taken.ok()) return taken.TakeError();
    if (*taken) return xerror::RequestParamErr.ErrWithMsg("角色已存在");
    model::Role row = sent;
    // The form is const, so the id goes into a copy and replaces one that was sent. It is drawn
    // once: an error from AddRole ends the call, without the new attempt that AddPerson makes.
    row.id = util::GenerateId10();
    const auto star = TenthsOf(form.pop_add_star, kMaxStar);
    // Tested after the duplicate check, so a role that exists and has a bad star is answered as
    // existing. It still comes before the first write.
    if (!star) return BadStar();
    row.popularity = AddedPopularity(form.extra);
    if (Error e = role_repo_->AddRole(tx, &row)) return e;
    if (Error e = extra_repo_->AddExtra(tx, RoleExtra(form, row.id, *star))) return e;
    // Skipped for an empty list, as a new role has no links to clear.
    if (!form.tags.empty()) {
      if (Error e = tag_repo_->EditResTag(tx, RoleTags(form, row.id))) return e;
    }
    // Runs even when no keywords were sent, and its result becomes the result of the transaction.
    return keyword_repo_->EditKeyword(tx, {.keywords = SplitKeywords(form.role.keywords),
                                           .res_id = row.id,
                                           .module = constant::kModuleRole});
  });
}

Error VideoRoleUseCase::UpdateRole(const Ctx& ctx, const RoleForm& form) const {
  return data_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    // The record must be read before UpdateExtraAdd below changes it. When the lookup fails, the
    // call ends with nothing written.
    auto extra = FindExtra(tx, *extra_repo_, form.role.id);
    if (!extra.ok()) return extra.TakeError();
    model::Role row = form.role;
    row.popularity = UpdatedPopularity(*extra, AddedPopularity(form.extra));
    const auto star = TenthsOf(form.pop_add_star, kMaxStar);
    if (!star) return BadStar();
    if (Error e = role_repo_->UpdateRole(tx, &row)) return e;
    if (Error e = extra_repo_->UpdateExtraAdd(tx, RoleExtra(form, row.id, *star))) return e;
    // Called for an empty list too, unlike in AddRole, so that the stored links follow the form.
    if (Error e = tag_repo_->EditResTag(tx, RoleTags(form, row.id))) return e;
    return keyword_repo_->EditKeyword(tx, {.keywords = SplitKeywords(form.role.keywords),
                                           .res_id = row.id,
                                           .module = constant::kModuleRole});
  });
}

}  // namespace lr::biz
