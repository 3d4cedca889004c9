#include "internal/biz/site_usecase.h"

#include <utility>

#include "internal/constant/types.h"
#include "internal/util/sqlutil/unique_err.h"
#include "internal/util/token/jwt.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {

SiteUsecase::SiteUsecase(SiteUsecaseDeps deps) : deps_(std::move(deps)) {}

Result<site_api::ListSiteRes> SiteUsecase::ListSite(const Ctx& ctx,
                                                    const site_api::ListSiteReq& req) const {
  repo::GetSiteCmd cmd;
  cmd.site_id = req.site_id();
  cmd.site_type = req.site_type();
  cmd.site_status = req.site_status();
  cmd.site_keyword = req.site_keyword();
  cmd.offset = req.offset();
  cmd.limit = req.limit();
  auto page = deps_.site_repo->GetSiteList(ctx, cmd);
  if (!page.ok()) return page.TakeError();

  site_api::ListSiteRes res;
  for (const model::Site& row : page->sites) {
    // Four counts per site, in this order; the first failure ends the list.
    auto videos = deps_.video_repo->GetVideoCount(
        ctx, {.site_id = row.id, .status = constant::kStatusEnabled});
    if (!videos.ok()) return videos.TakeError();
    auto pictures = deps_.picture_repo->GetPictureCount(
        ctx, {.site_id = row.id, .status = constant::kStatusEnabled});
    if (!pictures.ok()) return pictures.TakeError();
    auto articles = deps_.article_repo->GetArticleCount(
        ctx, {.site_id = row.id, .status = constant::kStatusEnabled});
    if (!articles.ok()) return articles.TakeError();
    auto tasks = deps_.collect_repo->GetCollectTaskCount(ctx, row.id);
    if (!tasks.ok()) return tasks.TakeError();

    site_api::Site* s = res.add_sites();
    s->set_site_id(row.id);
    s->set_site_name(row.site_name);
    s->set_site_type(row.type);
    s->set_site_video_count(*videos);
    s->set_site_picture_count(*pictures);
    s->set_site_article_count(*articles);
    s->set_site_task_count(*tasks);
    s->set_created_at(row.created_at);
    s->set_updated_at(row.updated_at);
    s->set_created_by(row.created_user_name);
    s->set_site_order(row.order);
    s->set_site_status(row.status);
    s->set_site_icon(row.icon);
    s->set_site_icon_type(row.icon_type);
    s->set_site_introduction(row.introduction);
  }
  res.set_total(static_cast<int32_t>(page->total));
  return res;
}

Result<site_api::SiteDetailRes> SiteUsecase::SiteDetail(const Ctx& ctx,
                                                        const site_api::SiteDetailReq& req) const {
  auto row = deps_.site_repo->GetSite(ctx, req.site_id());
  if (!row.ok()) return row.TakeError();
  site_api::SiteDetailRes res;
  res.set_site_id(row->id);
  res.set_site_name(row->site_name);
  res.set_site_type(row->type);
  res.set_site_status(row->status);
  res.set_site_icon(row->icon);
  res.set_site_icon_type(row->icon_type);
  res.set_site_introduction(row->introduction);
  return res;
}

Result<site_api::AddSiteRes> SiteUsecase::AddSite(const Ctx& ctx,
                                                  const site_api::AddSiteReq& req) const {
  // The account is read on the main handle, outside the transaction. With id 0 (no number in
  // the token) the query has no condition and the first account becomes the creator.
  auto admin = deps_.admin_repo->GetAdminOne(ctx, {.id = util::FromContextGetAdminId(ctx)});
  if (!admin.ok()) return xerror::UserNotLogin.Error();

  model::Site row;
  row.site_name = req.site_name();
  row.type = req.site_type();
  row.status = req.site_status();
  row.introduction = req.site_introduction();
  row.icon = req.site_icon();
  row.icon_type = req.site_icon_type();
  row.created_user_id = admin->id;
  row.created_user_name = admin->username;

  Error err = deps_.data->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    // Concurrent adds take turns here, so they cannot pass the limit or share a position.
    if (deps_.site_repo->LockSites(tx)) return xerror::DbOperationErr.Error();
    auto count = deps_.site_repo->GetSiteCount(tx);
    if (!count.ok()) return xerror::DbOperationErr.Error();
    if (*count >= kMaxSites) {
      return xerror::SiteCountLimited.ErrWithMsg("保存失败，站点数量已达到100个上限");
    }
    if (Error e = deps_.site_repo->AddSite(tx, &row)) {
      if (util::IsUniqueErr(e)) return xerror::RequestParamErr.ErrWithMsg("站点名已存在");
      return xerror::DbOperationErr.Error();
    }
    if (deps_.option_repo->EditLang(tx, row.id, kDefaultLangs)) {
      return xerror::DbOperationErr.Error();
    }
    if (deps_.option_repo->EditYear(tx, row.id, kDefaultYears)) {
      return xerror::DbOperationErr.Error();
    }
    return {};
  });
  if (err) return err;
  return site_api::AddSiteRes();
}

Result<site_api::UpdateSiteRes> SiteUsecase::UpdateSite(const Ctx& ctx,
                                                        const site_api::UpdateSiteReq& req) const {
  model::Site row;
  row.id = req.site_id();
  row.site_name = req.site_name();
  row.status = req.site_status();
  row.introduction = req.site_introduction();
  row.order = req.site_order();
  row.icon = req.site_icon();
  row.icon_type = req.site_icon_type();
  if (Error e = deps_.site_repo->UpdateSite(ctx, row)) return e;
  return site_api::UpdateSiteRes();
}

Result<site_api::DelSiteRes> SiteUsecase::DelSite(const Ctx& ctx,
                                                  const site_api::DelSiteReq& req) const {
  auto in_use = deps_.content_check->CheckContentCanDelete(req.site_id(), kContentTypeStation);
  if (!in_use.ok()) return in_use.TakeError();
  if (*in_use) {
    return xerror::SystemErr.ErrWithMsg("删除失败，站点有定制应用在使用中，不允许被删除");
  }
  if (Error e = deps_.site_repo->DeleteSite(ctx, req.site_id())) return e;
  return site_api::DelSiteRes();
}

Result<site_api::UpdateStatusRes> SiteUsecase::UpdateStatus(
    const Ctx& ctx, const site_api::UpdateStatusReq& req) const {
  repo::UpdateStatusCmd cmd;
  cmd.type = req.type();
  cmd.status = req.status();
  cmd.id.assign(req.id().begin(), req.id().end());
  if (Error e = deps_.site_repo->UpdateStatus(ctx, cmd)) return e;
  return site_api::UpdateStatusRes();
}

}  // namespace lr::biz
