/*
 * Checks template requests against the stored rows and turns them into repository calls. Writes
 * with preconditions test them first and return the refusal before anything is stored. Repository
 * errors are replaced by general answers, so callers see either a missing template or a database
 * failure without its details. Only UpdateTemplate needs two writes to stand or fall together, and
 * it runs them through the transactor. The object itself keeps no state between calls.
 */
#include "internal/biz/template_usecase.h"

#include <ctime>
#include <map>
#include <utility>

#include "internal/util/id/drawn_ids.h"
#include "internal/util/timeutil/date.h"
#include "internal/util/token/jwt.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

using repo::TemplateColumn;

// Seconds in a day, added by ListTemplate when both ends of the range are equal. A start and end
// of 1700006400 become the range 1700006400 to 1700092800; ends that differ are passed on
// unchanged.
constexpr int64_t kOneDay = 86400;

// The answer whenever reading a single template fails, whatever the cause of the failure was.
Error NotFound() {
  return xerror::ResourceNotFound.ErrWithMsg("模板不存在");
}

// Keeps success as success and swaps any error for the general database one. The original error is
// dropped here and is not logged.
Error DbFailure(const Error& err) {
  return err ? xerror::DbOperationErr.Error() : Error();
}

}  // namespace

TemplateUseCase::TemplateUseCase(std::shared_ptr<const repo::TemplateRepo> temp_repo,
                                 std::shared_ptr<const repo::Transactor> tx,
                                 std::shared_ptr<const ContentCheck> content_check,
                                 std::string style_dir)
    : temp_repo_(std::move(temp_repo)),
      tx_(std::move(tx)),
      content_check_(std::move(content_check)),
      style_dir_(std::move(style_dir)) {}

bool TemplateUseCase::NameTaken(const Ctx& ctx, const std::string& name) const {
  return temp_repo_->GetTemplate(ctx, {.name = name}).ok();
}

Result<int64_t> TemplateUseCase::AddTemplate(const Ctx& ctx,
                                             const repo::AddTemplateCmd& cmd) const {
  if (NameTaken(ctx, cmd.name)) return xerror::RequestParamErr.ErrWithMsg("模板名称已存在");
  if (cmd.style_name.empty()) return xerror::RequestParamErr.ErrWithMsg("模板样式不能为空");
  const int64_t admin_id = util::FromContextGetAdminId(ctx);
  // An identifier of 0 means the context carries no administrator. It is refused because the value
  // is stored as the template's creator.
  if (admin_id == 0) return xerror::UserNotLogin.Error();

  model::Template row;
  row.name = cmd.name;
  row.type = cmd.type;  // 0 takes the column's default, mobile
  row.style = cmd.style_name;
  row.video_site_id = cmd.video_site_id;
  row.article_site_id = cmd.article_site_id;
  row.picture_site_id = cmd.picture_site_id;
  row.adv_lib_id = cmd.adv_lib_id;
  row.data = cmd.data;
  row.create_admin_id = admin_id;
  row.publish_status = repo::kTemplateUnpublished;
  row.status = repo::kTemplateInUse;
  // The identifier is drawn inside the callback, so a repeated run would insert the row under a
  // fresh one. The row is captured by reference, which is why the identifier of the last attempt
  // can be returned below.
  Error err = util::WithDrawnIds([&](const auto& draw) {
    row.id = draw();
    return temp_repo_->CreateTemplate(ctx, row);
  });
  if (err) return xerror::DbOperationErr.Error();
  return row.id;
}

Error TemplateUseCase::UpdateTemplate(const Ctx& ctx, const repo::UpdateTemplateCmd& cmd) const {
  // The stored row is read first because three later decisions depend on it: whether editing is
  // allowed, whether the name really changes and which bindings have to be cleared.
  auto stored = temp_repo_->GetTemplate(ctx, {.id = cmd.id});
  if (!stored.ok()) return NotFound();
  // The stored status decides, not the requested one. A request may therefore edit an unpublished
  // template and publish it in the same call, after which further edits are refused.
  if (stored->publish_status == repo::kTemplatePublished) {
    return xerror::RequestParamErr.ErrWithMsg("模板已发布，不能修改");
  }
  // An empty name means no rename. An unchanged name must skip the lookup, or the template would
  // be found as its own duplicate.
  if (!cmd.name.empty() && cmd.name != stored->name && NameTaken(ctx, cmd.name)) {
    return xerror::RequestParamErr.ErrWithMsg("模板名称已存在");
  }

  // Zero fields are not written.
  model::Template change;
  change.id = cmd.id;
  change.name = cmd.name;
  change.type = cmd.type;
  change.data = cmd.data;
  change.video_site_id = cmd.video_site_id;
  change.article_site_id = cmd.article_site_id;
  change.picture_site_id = cmd.picture_site_id;
  change.style = cmd.style_name;
  change.adv_lib_id = cmd.adv_lib_id;
  change.publish_status = cmd.publish_status;
  // A published row was refused above, so the time is stamped when the template moves to published
  // and an ordinary edit leaves it alone.
  if (cmd.publish_status == repo::kTemplatePublished) change.publish_time = util::NowUnix();

  // A site or library that is set and asked as 0 is cleared.
  std::map<TemplateColumn, int64_t> cleared;
  // Each pair holds the stored value, then the requested one. Stored 7 and requested 0 clears the
  // column through the map; stored 7 and requested 9 is an ordinary field write; 0 and 0 does
  // nothing. A caller that wants to keep a binding must therefore send it again with every update.
  const std::pair<TemplateColumn, std::pair<int64_t, int64_t>> bindings[] = {
      {TemplateColumn::kVideoSiteId, {stored->video_site_id, cmd.video_site_id}},
      {TemplateColumn::kArticleSiteId, {stored->article_site_id, cmd.article_site_id}},
      {TemplateColumn::kPictureSiteId, {stored->picture_site_id, cmd.picture_site_id}},
      {TemplateColumn::kAdvLibId, {stored->adv_lib_id, cmd.adv_lib_id}},
  };
  for (const auto& [column, values] : bindings) {
    if (values.first != 0 && values.second == 0) cleared.emplace(column, 0);
  }

  // One transaction, so a failed clearing does not leave the field writes behind.
  return DbFailure(tx_->ExecTx(ctx, [&](const Ctx& tx_ctx) -> Error {
    if (Error err = temp_repo_->UpdateTemplate(tx_ctx, change)) return err;
    if (cleared.empty()) return {};
    return temp_repo_->UpdateTemplateByMap(tx_ctx, cmd.id, cleared);
  }));
}

Error TemplateUseCase::DeleteTemplate(const Ctx& ctx, int64_t id) const {
  // Despite the method's name, a true answer is taken to mean that the template is in use and
  // blocks the deletion. A failed check returns its own error and also leaves the template where
  // it is.
  auto in_use = content_check_->CheckContentCanDelete(id, kContentTypeTemplate);
  if (!in_use.ok()) return in_use.TakeError();
  if (*in_use) return xerror::SystemErr.ErrWithMsg("此模板已经应用在运行中的App，不能删除");
  return DbFailure(temp_repo_->DeleteTemplate(ctx, id));
}

Result<model::Template> TemplateUseCase::GetTemplate(const Ctx& ctx, int64_t id) const {
  auto row = temp_repo_->GetTemplate(ctx, {.id = id});
  if (!row.ok()) return NotFound();
  return row;
}

Result<repo::TemplateList> TemplateUseCase::ListTemplate(const Ctx& ctx,
                                                         const repo::ListTemplateCmd& cmd) const {
  // The status is fixed to in use, so templates in the recycle bin do not appear in this list;
  // GetGetRecycleTemplate asks for those.
  repo::GetTemplateCmd query{.name = cmd.name,
                             .start_time = cmd.start_time,
                             .end_time = cmd.end_time,
                             .offset = cmd.offset,
                             .limit = cmd.limit,
                             .status = repo::kTemplateInUse,
                             .publish_status = cmd.publish_status};
  // One day's start for both ends means that day, its end bound included.
  if (query.end_time != 0 && query.end_time == query.start_time) query.end_time += kOneDay;
  auto list = temp_repo_->ListTemplate(ctx, query);
  if (!list.ok()) return xerror::DbOperationErr.Error();
  return list;
}

Result<repo::TemplateList> TemplateUseCase::GetGetRecycleTemplate(
    const Ctx& ctx, const repo::ListRecycleTemplateCmd& cmd) const {
  auto list = temp_repo_->ListTemplate(ctx, {.name = cmd.name,
                                             .offset = cmd.offset,
                                             .limit = cmd.limit,
                                             .status = repo::kTemplateInRecycleBin});
  if (!list.ok()) return xerror::DbOperationErr.Error();
  return list;
}

Error TemplateUseCase::RecoverTemplate(const Ctx& ctx, int64_t id) const {
  // Only the identifier and the status are filled in. Zero fields are not written, so the other
  // columns keep their values, and the in-use status has to be nonzero for this to work.
  model::Template change;
  change.id = id;
  change.status = repo::kTemplateInUse;
  return DbFailure(temp_repo_->UpdateTemplate(ctx, change));
}

Error TemplateUseCase::BatchRecoverTemplate(const Ctx& ctx, const std::vector<int64_t>& ids) const {
  return DbFailure(temp_repo_->BatchRecoverTemplate(ctx, ids));
}

Error TemplateUseCase::DeleteRecycleTemplate(const Ctx& ctx, int64_t id) const {
  return DbFailure(temp_repo_->DeleteRecycleTemplate(ctx, id));
}

// Purges templates from the recycle bin, as DeleteRecycleTemplate does for one. It is not the
// batch form of DeleteTemplate, and the platform is not asked.
Error TemplateUseCase::BatchDeleteTemplate(const Ctx& ctx, const std::vector<int64_t>& ids) const {
  return DbFailure(temp_repo_->BatchRecycleDeleteTemplate(ctx, ids));
}

Result<std::vector<TemplateStyle>> TemplateUseCase::GetTemplateStyleList(const Ctx& ctx) const {
  return ReadTemplateStyles(ctx, style_dir_);
}

}  // namespace lr::biz
