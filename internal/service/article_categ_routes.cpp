/*
 * Leaves the binding of the article category routes to BindCategRoutes, naming no handler itself.
 */
#include "internal/service/article_categ_routes.h"

#include "internal/service/article_categ_service.h"
#include "internal/service/taxonomy_routes.h"

namespace lr::service {

void RegisterRoutes(contract::Registry& r, const ArticleCategServiceService& s) {
  BindCategRoutes(r, s);
}

}  // namespace lr::service
