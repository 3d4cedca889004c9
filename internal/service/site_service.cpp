/*
 * Translates site requests into rows, filters and commands for the use case, and its answers into
 * reply messages. The reads check the result first, then move its strings into the reply, since
 * the result is a local that isn't read again. The writes build a fresh row or command from the
 * request and hand the use case's outcome to Empty.
 */
#include "internal/service/site_service.h"

#include <utility>

#include "internal/service/empty_reply.h"

namespace lr::service {
namespace {

// Moves the strings out of s, so a caller may not rely on its names, icon or introduction
// afterwards; the numbers are copied and stay readable.
void FillSite(biz::CountedSite&& s, site_api::Site* msg) {
  msg->set_site_id(s.site.id);
  msg->set_site_name(std::move(s.site.site_name));
  msg->set_site_type(s.site.type);
  msg->set_site_video_count(s.videos);
  msg->set_site_picture_count(s.pictures);
  msg->set_site_article_count(s.articles);
  msg->set_site_task_count(s.tasks);
  msg->set_created_at(s.site.created_at);
  msg->set_updated_at(s.site.updated_at);
  msg->set_created_by(std::move(s.site.created_user_name));
  msg->set_site_order(s.site.order);
  msg->set_site_status(s.site.status);
  msg->set_site_icon(std::move(s.site.icon));
  msg->set_site_icon_type(s.site.icon_type);
  msg->set_site_introduction(std::move(s.site.introduction));
}

}  // namespace

SiteServiceService::SiteServiceService(std::shared_ptr<const biz::SiteUseCase> s_use)
    : s_use_(std::move(s_use)) {}

Result<site_api::ListSiteRes> SiteServiceService::ListSite(const Ctx& ctx,
                                                           const site_api::ListSiteReq& req) const {
  // C++20 wants designated initialisers in the order the filter's fields are declared, so moving a
  // field there means moving it here.
  auto list = s_use_->ListSite(ctx, {.site_id = req.site_id(),
                                     .site_type = req.site_type(),
                                     .site_status = req.site_status(),
                                     .site_keyword = req.site_keyword(),
                                     .offset = req.offset(),
                                     .limit = req.limit()});
  if (!list.ok()) return list.TakeError();
  site_api::ListSiteRes res;
  // Sites keep the use case's order. The loop variable is a non-const reference so that FillSite
  // can take each row's strings without a copy.
  for (biz::CountedSite& s : list->sites) FillSite(std::move(s), res.add_sites());
  // The cast narrows to 32 bits, so the count must stay within 2147483647 to come through
  // unchanged.
  res.set_total(static_cast<int32_t>(list->total));
  return res;
}

Result<site_api::SiteDetailRes> SiteServiceService::SiteDetail(
    const Ctx& ctx, const site_api::SiteDetailReq& req) const {
  auto row = s_use_->SiteDetail(ctx, req.site_id());
  if (!row.ok()) return row.TakeError();
  site_api::SiteDetailRes res;
  res.set_site_id(row->id);
  res.set_site_name(std::move(row->site_name));
  res.set_site_type(row->type);
  res.set_site_status(row->status);
  res.set_site_icon(std::move(row->icon));
  res.set_site_icon_type(row->icon_type);
  res.set_site_introduction(std::move(row->introduction));
  return res;
}

Result<site_api::AddSiteRes> SiteServiceService::AddSite(const Ctx& ctx,
                                                         const site_api::AddSiteReq& req) const {
  model::Site row;
  row.site_name = req.site_name();
  row.type = req.site_type();
  row.status = req.site_status();
  row.introduction = req.site_introduction();
  row.icon = req.site_icon();
  row.icon_type = req.site_icon_type();
  return Empty<site_api::AddSiteRes>(s_use_->AddSite(ctx, std::move(row)));
}

Result<site_api::UpdateSiteRes> SiteServiceService::UpdateSite(
    const Ctx& ctx, const site_api::UpdateSiteReq& req) const {
  // Unlike in AddSite, the row carries an id and an order but no type from the request.
  model::Site row;
  row.id = req.site_id();
  row.site_name = req.site_name();
  row.status = req.site_status();
  row.introduction = req.site_introduction();
  row.order = req.site_order();
  row.icon = req.site_icon();
  row.icon_type = req.site_icon_type();
  return Empty<site_api::UpdateSiteRes>(s_use_->UpdateSite(ctx, row));
}

Result<site_api::DelSiteRes> SiteServiceService::DelSite(const Ctx& ctx,
                                                         const site_api::DelSiteReq& req) const {
  return Empty<site_api::DelSiteRes>(s_use_->DelSite(ctx, req.site_id()));
}

Result<site_api::UpdateStatusRes> SiteServiceService::UpdateStatus(
    const Ctx& ctx, const site_api::UpdateStatusReq& req) const {
  repo::UpdateStatusCmd cmd;
  cmd.type = req.type();
  cmd.status = req.status();
  // The ids are copied out of the protobuf repeated field, so one command can give several ids the
  // same status; a request without ids gives an empty list.
  cmd.id.assign(req.id().begin(), req.id().end());
  return Empty<site_api::UpdateStatusRes>(s_use_->UpdateStatus(ctx, cmd));
}

}  // namespace lr::service
