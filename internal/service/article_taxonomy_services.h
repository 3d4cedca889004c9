// The article module's category, type and album services.
#pragma once

#include "internal/service/taxonomy_services.h"
#include "lumenreel/v1/content/article/album.pb.h"
#include "lumenreel/v1/content/article/categ.pb.h"
#include "lumenreel/v1/content/article/type.pb.h"

namespace lr::service {

LR_TAXONOMY_SERVICES(Article, article);

}  // namespace lr::service
