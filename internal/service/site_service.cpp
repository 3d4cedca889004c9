#include "internal/service/site_service.h"

#include <utility>

namespace lr::service {

SiteServiceService::SiteServiceService(std::shared_ptr<const biz::SiteUsecase> s_use)
    : s_use_(std::move(s_use)) {}

Result<site_api::ListSiteRes> SiteServiceService::ListSite(const Ctx& ctx,
                                                           const site_api::ListSiteReq& req) const {
  return s_use_->ListSite(ctx, req);
}

Result<site_api::SiteDetailRes> SiteServiceService::SiteDetail(
    const Ctx& ctx, const site_api::SiteDetailReq& req) const {
  return s_use_->SiteDetail(ctx, req);
}

Result<site_api::AddSiteRes> SiteServiceService::AddSite(const Ctx& ctx,
                                                         const site_api::AddSiteReq& req) const {
  return s_use_->AddSite(ctx, req);
}

Result<site_api::UpdateSiteRes> SiteServiceService::UpdateSite(
    const Ctx& ctx, const site_api::UpdateSiteReq& req) const {
  return s_use_->UpdateSite(ctx, req);
}

Result<site_api::DelSiteRes> SiteServiceService::DelSite(const Ctx& ctx,
                                                         const site_api::DelSiteReq& req) const {
  return s_use_->DelSite(ctx, req);
}

Result<site_api::UpdateStatusRes> SiteServiceService::UpdateStatus(
    const Ctx& ctx, const site_api::UpdateStatusReq& req) const {
  return s_use_->UpdateStatus(ctx, req);
}

}  // namespace lr::service
