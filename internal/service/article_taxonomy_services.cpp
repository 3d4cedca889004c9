/*
 * Expands the instantiation macro once for the Article taxonomy services.
 */
#include "internal/service/article_taxonomy_services.h"

namespace lr::service {

LR_TAXONOMY_SERVICES_INSTANTIATE(Article);

}  // namespace lr::service
