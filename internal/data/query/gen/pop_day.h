// The descriptor of t_pop_day: its query object and a typed column object per column.
// Made from the row type's schema by descgen (field order); a test keeps the two in step.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/pop_day.h"

namespace lr::query {

using PopDayDo = TableDo<model::PopDay>;

class PopDayDesc final : public Descriptor<model::PopDay, PopDayDesc> {
 public:
  using Descriptor::Descriptor;

  Column<int64_t> ID = Col<0>();
  Column<int64_t> ResID = Col<1>();
  Column<int64_t> Module = Col<2>();
  Column<int64_t> PopDay = Col<3>();
  Column<int64_t> CreatedAt = Col<4>();
  Column<int64_t> UpdatedAt = Col<5>();
  Column<uint64_t> DeletedAt = Col<6>();
};

static_assert(std::size(model::Schema<model::PopDay>::kColumns) == 7);

}  // namespace lr::query
