// The article type service: each route's request goes to the article use case's operation of
// the same name, whose reply and failure come back unchanged (the delete's failure included).
#pragma once

#include "internal/biz/article_usecase.h"
#include "internal/service/taxonomy_services.h"

namespace lr::service {

class ArticleTypeServiceService final : public TypeService<biz::ArticleUsecase> {
 public:
  using TypeService::TypeService;
};

}  // namespace lr::service
