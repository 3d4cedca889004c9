// The descriptor of t_types: its query object and a typed column object per column.
// Made from the row type's schema by descgen (field order); a test keeps the two in step.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/types.h"

namespace lr::query {

using TypesDo = TableDo<model::Types>;

class TypesDesc final : public Descriptor<model::Types, TypesDesc> {
 public:
  using Descriptor::Descriptor;

  Column<int64_t> ID = Col<0>();
  Column<int32_t> Module = Col<1>();
  Column<std::string> Name = Col<2>();
  Column<int64_t> Order = Col<3>();
  Column<int32_t> Status = Col<4>();
  Column<int64_t> CategID = Col<5>();
  Column<std::string> CategName = Col<6>();
  Column<int64_t> SiteID = Col<7>();
  Column<int64_t> CreatedAt = Col<8>();
  Column<int64_t> UpdatedAt = Col<9>();
  Column<uint64_t> DeletedAt = Col<10>();
};

static_assert(std::size(model::Schema<model::Types>::kColumns) == 11);

}  // namespace lr::query
