#include "internal/service/article_taxonomy_services.h"

namespace lr::service {

template class CategService<ArticleCategApi>;
template class TypeService<ArticleTypeApi>;
template class AlbumService<ArticleAlbumApi>;

}  // namespace lr::service
