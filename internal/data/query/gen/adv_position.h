// The descriptor of t_adv_position: its query object and a typed column object per column.
// Made from the row type's schema by descgen (field order); a test keeps the two in step.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/adv_position.h"

namespace lr::query {

using AdvPositionDo = TableDo<model::AdvPosition>;

class AdvPositionDesc final : public Descriptor<model::AdvPosition, AdvPositionDesc> {
 public:
  using Descriptor::Descriptor;

  Column<int64_t> ID = Col<0>();
  Column<std::string> Name = Col<1>();
  Column<int64_t> CreatedAt = Col<2>();
  Column<int64_t> UpdatedAt = Col<3>();
  Column<uint64_t> DeletedAt = Col<4>();
};

static_assert(std::size(model::Schema<model::AdvPosition>::kColumns) == 5);

}  // namespace lr::query
