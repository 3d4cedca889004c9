/*
 * Binds each request method of the site service in the registry, the member pointer as template
 * argument and one service object behind them.
 */
#include "internal/service/site_routes.h"

#include "internal/server/contract/registry.h"
#include "internal/service/site_service.h"

namespace lr::service {

void RegisterRoutes(contract::Registry& r, const SiteServiceService& s) {
  using S = SiteServiceService;
  r.Bind<&S::ListSite>(s);
  r.Bind<&S::SiteDetail>(s);
  r.Bind<&S::AddSite>(s);
  r.Bind<&S::UpdateSite>(s);
  r.Bind<&S::DelSite>(s);
  r.Bind<&S::UpdateStatus>(s);
}

}  // namespace lr::service
