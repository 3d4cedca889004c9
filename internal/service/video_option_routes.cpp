/*
 * Binds the read and the update of a site's options, each as a compile-time method pointer, to one
 * service object.
 */
#include "internal/service/video_option_routes.h"

#include "internal/server/contract/registry.h"
#include "internal/service/video_option_service.h"

namespace lr::service {

void RegisterRoutes(contract::Registry& r, const VideoOptionServiceService& s) {
  using S = VideoOptionServiceService;
  r.Bind<&S::GetOption>(s);
  r.Bind<&S::UpdateOption>(s);
}

}  // namespace lr::service
