// The descriptor of t_tag: its query object and a typed column object per column.
// Made from the row type's schema by descgen (field order); a test keeps the two in step.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/tag.h"

namespace lr::query {

using TagDo = TableDo<model::Tag>;

class TagDesc final : public Descriptor<model::Tag, TagDesc> {
 public:
  using Descriptor::Descriptor;

  Column<int64_t> ID = Col<0>();
  Column<std::string> Name = Col<1>();
  Column<int32_t> Module = Col<2>();
  Column<int64_t> SiteID = Col<3>();
  Column<int64_t> CreatedAt = Col<4>();
  Column<int64_t> UpdatedAt = Col<5>();
  Column<uint64_t> DeletedAt = Col<6>();
};

static_assert(std::size(model::Schema<model::Tag>::kColumns) == 7);

}  // namespace lr::query
