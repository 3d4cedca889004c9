/*
 * Leaves the binding of the category operations to the shared BindCategRoutes template, called
 * with this service.
 */
#include "internal/service/picture_categ_routes.h"

#include "internal/service/picture_categ_service.h"
#include "internal/service/taxonomy_routes.h"

namespace lr::service {

void RegisterRoutes(contract::Registry& r, const PictureCategServiceService& s) {
  BindCategRoutes(r, s);
}

}  // namespace lr::service
