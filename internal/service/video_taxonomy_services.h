// The video module's category, type and album services.
#pragma once

#include "internal/service/taxonomy_services.h"
#include "lumenreel/v1/content/video/album.pb.h"
#include "lumenreel/v1/content/video/categ.pb.h"
#include "lumenreel/v1/content/video/type.pb.h"

namespace lr::service {

LR_TAXONOMY_SERVICES(Video, video);

}  // namespace lr::service
