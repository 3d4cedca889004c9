#include "internal/service/picture_taxonomy_services.h"

namespace lr::service {

template class CategService<PictureCategApi>;
template class TypeService<PictureTypeApi>;
template class AlbumService<PictureAlbumApi>;

}  // namespace lr::service
