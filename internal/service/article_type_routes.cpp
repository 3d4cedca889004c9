/*
 * Leaves the article type routes to BindTypeRoutes, passing the registry and service through.
 */
#include "internal/service/article_type_routes.h"

#include "internal/service/article_type_service.h"
#include "internal/service/taxonomy_routes.h"

namespace lr::service {

void RegisterRoutes(contract::Registry& r, const ArticleTypeServiceService& s) {
  BindTypeRoutes(r, s);
}

}  // namespace lr::service
