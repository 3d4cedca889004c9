/*
 * Expands the shared instantiation macro with the prefix Picture, matching the header.
 */
#include "internal/service/picture_taxonomy_services.h"

namespace lr::service {

LR_TAXONOMY_SERVICES_INSTANTIATE(Picture);

}  // namespace lr::service
