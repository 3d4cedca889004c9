/*
 * Passes the registry and the video type service to the binder that taxonomy_routes.h supplies.
 */
#include "internal/service/video_type_routes.h"

#include "internal/service/taxonomy_routes.h"
#include "internal/service/video_type_service.h"

namespace lr::service {

void RegisterRoutes(contract::Registry& r, const VideoTypeServiceService& s) {
  BindTypeRoutes(r, s);
}

}  // namespace lr::service
