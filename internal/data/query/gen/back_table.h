// The descriptor of t_back_table: its query object and a typed column object per column.
// Made from the row type's schema by descgen (field order); a test keeps the two in step.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/back_table.h"

namespace lr::query {

using BackTableDo = TableDo<model::BackTable>;

class BackTableDesc final : public Descriptor<model::BackTable, BackTableDesc> {
 public:
  using Descriptor::Descriptor;

  Column<int64_t> ID = Col<0>();
  Column<std::string> TablesName = Col<1>();
  Column<std::string> TableDesc = Col<2>();
  Column<int64_t> BackTime = Col<3>();
  Column<int64_t> CreateAt = Col<4>();
};

static_assert(std::size(model::Schema<model::BackTable>::kColumns) == 5);

}  // namespace lr::query
