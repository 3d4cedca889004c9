/*
 * Binds the eight album and album-member handlers of one service object to the registry, each
 * named as a template argument, so the choice of handler is fixed at compile time.
 */
#include "internal/service/article_album_routes.h"

#include "internal/server/contract/registry.h"
#include "internal/service/article_album_service.h"

namespace lr::service {

void RegisterRoutes(contract::Registry& r, const ArticleAlbumServiceService& s) {
  using S = ArticleAlbumServiceService;
  r.Bind<&S::ListAlbum>(s);
  r.Bind<&S::AddAlbum>(s);
  r.Bind<&S::UpdateAlbum>(s);
  r.Bind<&S::DelAlbum>(s);
  r.Bind<&S::AlbumGetArticle>(s);
  r.Bind<&S::AddArticle>(s);
  r.Bind<&S::DelArticle>(s);
  r.Bind<&S::UpdateAlbumArticleOrder>(s);
}

}  // namespace lr::service
