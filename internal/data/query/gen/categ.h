// The descriptor of t_categ: its query object and a typed column object per column.
// Made from the row type's schema by descgen (field order); a test keeps the two in step.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/categ.h"

namespace lr::query {

using CategDo = TableDo<model::Categ>;

class CategDesc final : public Descriptor<model::Categ, CategDesc> {
 public:
  using Descriptor::Descriptor;

  Column<int64_t> ID = Col<0>();
  Column<int32_t> Module = Col<1>();
  Column<std::string> Name = Col<2>();
  Column<std::string> Cover = Col<3>();
  Column<int64_t> ParentID = Col<4>();
  Column<int64_t> Order = Col<5>();
  Column<int32_t> Status = Col<6>();
  Column<int64_t> SiteID = Col<7>();
  Column<int32_t> Position = Col<8>();
  Column<int64_t> CreatedAt = Col<9>();
  Column<int64_t> UpdatedAt = Col<10>();
  Column<uint64_t> DeletedAt = Col<11>();
};

static_assert(std::size(model::Schema<model::Categ>::kColumns) == 12);

}  // namespace lr::query
