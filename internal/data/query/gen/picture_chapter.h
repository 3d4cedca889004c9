// The descriptor of t_picture_chapter: its query object and a typed column object per column.
// Made from the row type's schema by descgen (field order); a test keeps the two in step.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/picture_chapter.h"

namespace lr::query {

using PictureChapterDo = TableDo<model::PictureChapter>;

class PictureChapterDesc final : public Descriptor<model::PictureChapter, PictureChapterDesc> {
 public:
  using Descriptor::Descriptor;

  Column<int64_t> ID = Col<0>();
  Column<int64_t> PictureID = Col<1>();
  Column<int64_t> Number = Col<2>();
  Column<std::string> Name = Col<3>();
  Column<std::string> URL = Col<4>();
  Column<int64_t> CreatedAt = Col<5>();
  Column<int64_t> UpdatedAt = Col<6>();
  Column<uint64_t> DeletedAt = Col<7>();
};

static_assert(std::size(model::Schema<model::PictureChapter>::kColumns) == 8);

}  // namespace lr::query
