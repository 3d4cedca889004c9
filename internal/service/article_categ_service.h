// The article category service: each route's request goes to the article use case's operation
// of the same name, whose reply and failure come back unchanged.
#pragma once

#include "internal/biz/article_usecase.h"
#include "internal/service/taxonomy_services.h"

namespace lr::service {

class ArticleCategServiceService final : public CategService<biz::ArticleUsecase> {
 public:
  using CategService::CategService;
};

}  // namespace lr::service
