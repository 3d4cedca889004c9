#include "internal/service/video_type_routes.h"

#include "internal/server/contract/registry.h"
#include "internal/service/video_type_service.h"

namespace lr::service {

void RegisterRoutes(contract::Registry& r, const VideoTypeServiceService& s) {
  using S = VideoTypeServiceService;
  r.Bind<&S::ListType>(s);
  r.Bind<&S::ListTypeByCateg>(s);
  r.Bind<&S::AddType>(s);
  r.Bind<&S::UpdateType>(s);
  r.Bind<&S::DelType>(s);
  r.Bind<&S::BatchUpdateType>(s);
}

}  // namespace lr::service
