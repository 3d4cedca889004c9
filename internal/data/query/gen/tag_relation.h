// The descriptor of t_tag_relation: its query object and a typed column object per column.
// Made from the row type's schema by descgen (field order); a test keeps the two in step.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/tag_relation.h"

namespace lr::query {

using TagRelationDo = TableDo<model::TagRelation>;

class TagRelationDesc final : public Descriptor<model::TagRelation, TagRelationDesc> {
 public:
  using Descriptor::Descriptor;

  Column<int64_t> ID = Col<0>();
  Column<int32_t> Module = Col<1>();
  Column<int64_t> ResID = Col<2>();
  Column<std::string> ResName = Col<3>();
  Column<int64_t> TagID = Col<4>();
  Column<std::string> TagName = Col<5>();
  Column<int64_t> SiteID = Col<6>();
  Column<int64_t> CreatedAt = Col<7>();
  Column<int64_t> UpdatedAt = Col<8>();
  Column<uint64_t> DeletedAt = Col<9>();
};

static_assert(std::size(model::Schema<model::TagRelation>::kColumns) == 10);

}  // namespace lr::query
