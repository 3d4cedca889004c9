/*
 * Leaves the binding of the type operations to the shared BindTypeRoutes template, called with
 * this service.
 */
#include "internal/service/picture_type_routes.h"

#include "internal/service/picture_type_service.h"
#include "internal/service/taxonomy_routes.h"

namespace lr::service {

void RegisterRoutes(contract::Registry& r, const PictureTypeServiceService& s) {
  BindTypeRoutes(r, s);
}

}  // namespace lr::service
