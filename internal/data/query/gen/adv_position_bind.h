// The descriptor of t_adv_position_bind: its query object and a typed column object per column.
// Made from the row type's schema by descgen (field order); a test keeps the two in step.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/adv_position_bind.h"

namespace lr::query {

using AdvPositionBindDo = TableDo<model::AdvPositionBind>;

class AdvPositionBindDesc final : public Descriptor<model::AdvPositionBind, AdvPositionBindDesc> {
 public:
  using Descriptor::Descriptor;

  Column<int64_t> ID = Col<0>();
  Column<int64_t> PositionId = Col<1>();
  Column<int64_t> AdvId = Col<2>();
  Column<int32_t> AdvType = Col<3>();
  Column<int64_t> CreatedAt = Col<4>();
};

static_assert(std::size(model::Schema<model::AdvPositionBind>::kColumns) == 5);

}  // namespace lr::query
