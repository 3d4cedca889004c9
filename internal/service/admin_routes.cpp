/*
 * Binds the operator accounts service's methods to the registry. GetVerificationCode and
 * AdminLogin answer through a callback, the others return a Result; Bind takes both shapes.
 * TokenIsExist gets no route here.
 */
#include "internal/service/admin_routes.h"

#include "internal/server/contract/registry.h"
#include "internal/service/admin_service.h"

namespace lr::service {

void RegisterRoutes(contract::Registry& r, const AdminSrvService& s) {
  using S = AdminSrvService;
  r.Bind<&S::GetVerificationCode>(s);
  r.Bind<&S::AdminLogin>(s);
  r.Bind<&S::GetAdminInfo>(s);
  r.Bind<&S::AddAdmin>(s);
  r.Bind<&S::UpdateAdmin>(s);
  r.Bind<&S::UpdateAdminPassword>(s);
  r.Bind<&S::DeleteAdmin>(s);
  r.Bind<&S::RestAdminPassword>(s);
  r.Bind<&S::ListAdmin>(s);
  r.Bind<&S::ListAdminLoginRecord>(s);
  r.Bind<&S::FirstPageOverview>(s);
}

}  // namespace lr::service
