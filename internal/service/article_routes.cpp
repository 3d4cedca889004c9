/*
 * Binds the five article handlers, two reads and three commands, to the registry for one service
 * object.
 */
#include "internal/service/article_routes.h"

#include "internal/server/contract/registry.h"
#include "internal/service/article_service.h"

namespace lr::service {

void RegisterRoutes(contract::Registry& r, const ArticleSrvService& s) {
  using S = ArticleSrvService;
  r.Bind<&S::ArticleList>(s);
  r.Bind<&S::ArticleDetail>(s);
  r.Bind<&S::AddArticle>(s);
  r.Bind<&S::UpdateArticle>(s);
  r.Bind<&S::DelArticle>(s);
}

}  // namespace lr::service
