// The descriptor of t_article_chapter: its query object and a typed column object per column.
// Made from the row type's schema by descgen (field order); a test keeps the two in step.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/article_chapter.h"

namespace lr::query {

using ArticleChapterDo = TableDo<model::ArticleChapter>;

class ArticleChapterDesc final : public Descriptor<model::ArticleChapter, ArticleChapterDesc> {
 public:
  using Descriptor::Descriptor;

  Column<int64_t> ID = Col<0>();
  Column<int64_t> ArticleID = Col<1>();
  Column<int64_t> Number = Col<2>();
  Column<std::string> Name = Col<3>();
  Column<std::string> Content = Col<4>();
  Column<int64_t> CreatedAt = Col<5>();
  Column<int64_t> UpdatedAt = Col<6>();
  Column<uint64_t> DeletedAt = Col<7>();
};

static_assert(std::size(model::Schema<model::ArticleChapter>::kColumns) == 8);

}  // namespace lr::query
