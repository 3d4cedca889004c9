#include "internal/service/video_taxonomy_services.h"

namespace lr::service {

template class CategService<VideoCategApi>;
template class TypeService<VideoTypeApi>;
template class AlbumService<VideoAlbumApi>;

}  // namespace lr::service
