// The article repository over the data-layer root.
#pragma once

#include <memory>

#include "internal/data/data.h"
#include "internal/repo/article_repo.h"

namespace lr::data {

// One instance is made at start-up and shared by the article use cases and the site list.
std::shared_ptr<repo::ArticleRepo> NewArticleRepo(std::shared_ptr<const Data> data);

}  // namespace lr::data
