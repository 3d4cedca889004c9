/*
 * Instantiates the video module's taxonomy service templates in this one translation unit.
 */
#include "internal/service/video_taxonomy_services.h"

namespace lr::service {

LR_TAXONOMY_SERVICES_INSTANTIATE(Video);

}  // namespace lr::service
