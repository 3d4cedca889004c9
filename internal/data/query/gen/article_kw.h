// The descriptor of t_article_kw, the narrow keyword rows of the articles.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/article_kw.h"

namespace lr::query {

using ArticleKwDo = TableDo<model::ArticleKw>;

class ArticleKwDesc final : public Descriptor<model::ArticleKw, ArticleKwDesc> {
 public:
  using Descriptor::Descriptor;

  Column<int64_t> ID = Col<0>();
  Column<int64_t> SiteID = Col<1>();
  Column<std::string> Doc = Col<2>();
};

static_assert(std::size(model::Schema<model::ArticleKw>::kColumns) == 3);

}  // namespace lr::query
