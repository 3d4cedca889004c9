/*
 * Binds the role service's list, detail, add, update and delete, in that order, to one service
 * object passed in by reference.
 */
#include "internal/service/video_role_routes.h"

#include "internal/server/contract/registry.h"
#include "internal/service/video_role_service.h"

namespace lr::service {

void RegisterRoutes(contract::Registry& r, const VideoRoleServiceService& s) {
  using S = VideoRoleServiceService;
  r.Bind<&S::ListRole>(s);
  r.Bind<&S::RoleDetail>(s);
  r.Bind<&S::AddRole>(s);
  r.Bind<&S::UpdateRole>(s);
  r.Bind<&S::DelRole>(s);
}

}  // namespace lr::service
