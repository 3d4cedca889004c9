// The atlas module's category, type and album services.
#pragma once

#include "internal/service/taxonomy_services.h"
#include "lumenreel/v1/content/picture/album.pb.h"
#include "lumenreel/v1/content/picture/categ.pb.h"
#include "lumenreel/v1/content/picture/type.pb.h"

namespace lr::service {

LR_TAXONOMY_SERVICES(Picture, picture);

}  // namespace lr::service
