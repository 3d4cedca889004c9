// The atlas type service: each route's request goes to the atlas use case's operation of the
// same name, whose reply and failure come back unchanged.
#pragma once

#include "internal/biz/picture_usecase.h"
#include "internal/service/taxonomy_services.h"

namespace lr::service {

class PictureTypeServiceService final : public TypeService<biz::PictureUsecase> {
 public:
  using TypeService::TypeService;
};

}  // namespace lr::service
