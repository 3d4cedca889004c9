/*
 * Leaves the choice of routes to BindCategRoutes, so a route is added or dropped there.
 */
#include "internal/service/video_categ_routes.h"

#include "internal/service/taxonomy_routes.h"
#include "internal/service/video_categ_service.h"

namespace lr::service {

void RegisterRoutes(contract::Registry& r, const VideoCategServiceService& s) {
  BindCategRoutes(r, s);
}

}  // namespace lr::service
