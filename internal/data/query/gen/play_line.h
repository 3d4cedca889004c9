// The descriptor of t_play_line: its query object and a typed column object per column.
// Made from the row type's schema by descgen (field order); a test keeps the two in step.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/play_line.h"

namespace lr::query {

using PlayLineDo = TableDo<model::PlayLine>;

class PlayLineDesc final : public Descriptor<model::PlayLine, PlayLineDesc> {
 public:
  using Descriptor::Descriptor;

  Column<int64_t> ID = Col<0>();
  Column<std::string> Name = Col<1>();
  Column<std::string> Domain = Col<2>();
  Column<std::string> SeedMark = Col<3>();
  Column<int32_t> Order = Col<4>();
  Column<int32_t> Status = Col<5>();
  Column<std::string> Remark = Col<6>();
  Column<int64_t> CreatedAt = Col<7>();
  Column<int64_t> UpdatedAt = Col<8>();
  Column<int64_t> DeleteAt = Col<9>();
};

static_assert(std::size(model::Schema<model::PlayLine>::kColumns) == 10);

}  // namespace lr::query
