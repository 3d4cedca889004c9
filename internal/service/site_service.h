// The site service: each route's request becomes the site use case's row or command, and its
// answer the reply; failures come back unchanged.
#pragma once

#include <memory>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/site_usecase.h"
#include "lumenreel/v1/content/site/site.pb.h"

namespace lr::service {

namespace site_api = ::api::duvevi_vovi::v1::content::site;

class SiteServiceService final {
 public:
  explicit SiteServiceService(std::shared_ptr<const biz::SiteUseCase> s_use);

  Result<site_api::ListSiteRes> ListSite(const Ctx& ctx, const site_api::ListSiteReq& req) const;
  Result<site_api::SiteDetailRes> SiteDetail(const Ctx& ctx,
                                             const site_api::SiteDetailReq& req) const;
  Result<site_api::AddSiteRes> AddSite(const Ctx& ctx, const site_api::AddSiteReq& req) const;
  Result<site_api::UpdateSiteRes> UpdateSite(const Ctx& ctx,
                                             const site_api::UpdateSiteReq& req) const;
  Result<site_api::DelSiteRes> DelSite(const Ctx& ctx, const site_api::DelSiteReq& req) const;
  Result<site_api::UpdateStatusRes> UpdateStatus(const Ctx& ctx,
                                                 const site_api::UpdateStatusReq& req) const;

 private:
  const std::shared_ptr<const biz::SiteUseCase> s_use_;
};

}  // namespace lr::service
