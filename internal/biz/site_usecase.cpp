/*
 * Runs the site operations over the shared repositories held in deps_. Listing gathers counts for
 * each row of a page; adding reads the caller's account and then does its writes in one
 * transaction; deleting asks the content check first. Reading, editing and status switching pass
 * straight to the site repository and return its result.
 */
#include "internal/biz/site_usecase.h"

#include <utility>

#include "internal/constant/types.h"
#include "internal/util/sqlutil/unique_err.h"
#include "internal/util/token/jwt.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {

SiteUseCase::SiteUseCase(SiteUseCaseDeps deps) : deps_(std::move(deps)) {}

Result<CountedSiteList> SiteUseCase::ListSite(const Ctx& ctx, const repo::GetSiteCmd& cmd) const {
  auto page = deps_.site_repo->GetSiteList(ctx, cmd);
  if (!page.ok()) return page.TakeError();

  CountedSiteList list;
  list.sites.reserve(page->sites.size());
  for (model::Site& row : page->sites) {
    // Four counts per site, in this order; the first failure ends the list.
    auto videos = deps_.video_repo->GetVideoCount(
        ctx, {.site_id = row.id, .status = constant::kStatusEnabled});
    if (!videos.ok()) return videos.TakeError();
    auto pictures =
        deps_.picture_repo->GetCount(ctx, {.site_id = row.id, .status = constant::kStatusEnabled});
    if (!pictures.ok()) return pictures.TakeError();
    auto articles =
        deps_.article_repo->GetCount(ctx, {.site_id = row.id, .status = constant::kStatusEnabled});
    if (!articles.ok()) return articles.TakeError();
    auto tasks = deps_.collect_repo->GetCollectTaskCount(ctx, row.id);
    if (!tasks.ok()) return tasks.TakeError();
    // The row is moved only now, since the four counts above still needed its id.
    list.sites.push_back({.site = std::move(row),
                          .videos = *videos,
                          .pictures = *pictures,
                          .articles = *articles,
                          .tasks = *tasks});
  }
  list.total = page->total;
  return list;
}

Result<model::Site> SiteUseCase::SiteDetail(const Ctx& ctx, int64_t site_id) const {
  return deps_.site_repo->GetSite(ctx, site_id);
}

Error SiteUseCase::AddSite(const Ctx& ctx, model::Site row) const {
  // The account is read on the main handle, outside the transaction. With id 0 (no number in
  // the token) the query has no condition and the first account becomes the creator.
  auto admin = deps_.admin_repo->GetAdminOne(ctx, {.id = util::FromContextGetAdminId(ctx)});
  // Any failed read of the account is answered as not logged in, before a transaction is opened.
  if (!admin.ok()) return xerror::UserNotLogin.Error();

  row.created_user_id = admin->id;
  row.created_user_name = admin->username;

  // The repository calls inside take tx, not ctx; a call given ctx would run outside the
  // transaction and stay after a rollback. An error returned from here undoes the site and its
  // lists together.
  return deps_.data->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    // Concurrent adds take turns here, so they cannot pass the limit or share a position.
    if (deps_.site_repo->LockSites(tx)) return xerror::DbOperationErr.Error();
    auto count = deps_.site_repo->GetSiteCount(tx);
    if (!count.ok()) return xerror::DbOperationErr.Error();
    // With 99 sites the add goes through and makes the hundredth; with 100 it is refused.
    if (*count >= kMaxSites) {
      return xerror::SiteCountLimited.ErrWithMsg("保存失败，站点数量已达到100个上限");
    }
    // The row goes in by pointer, and its id is read after the insert for the two lists below.
    if (Error e = deps_.site_repo->AddSite(tx, &row)) {
      // Tested before the general error so that a taken name gets its own message.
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
}

Error SiteUseCase::UpdateSite(const Ctx& ctx, const model::Site& row) const {
  return deps_.site_repo->UpdateSite(ctx, row);
}

Error SiteUseCase::DelSite(const Ctx& ctx, int64_t site_id) const {
  auto in_use = deps_.content_check->CheckContentCanDelete(site_id, kContentTypeStation);
  if (!in_use.ok()) return in_use.TakeError();
  // A failed check and a refusal both end before DeleteSite.
  if (*in_use) {
    return xerror::SystemErr.ErrWithMsg("删除失败，站点有定制应用在使用中，不允许被删除");
  }
  return deps_.site_repo->DeleteSite(ctx, site_id);
}

Error SiteUseCase::UpdateStatus(const Ctx& ctx, const repo::UpdateStatusCmd& cmd) const {
  return deps_.site_repo->UpdateStatus(ctx, cmd);
}

}  // namespace lr::biz
