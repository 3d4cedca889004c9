// The descriptor of t_back_info: its query object and a typed column object per column.
// Made from the row type's schema by descgen (field order); a test keeps the two in step.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/back_info.h"

namespace lr::query {

using BackInfoDo = TableDo<model::BackInfo>;

class BackInfoDesc final : public Descriptor<model::BackInfo, BackInfoDesc> {
 public:
  using Descriptor::Descriptor;

  Column<int64_t> ID = Col<0>();
  Column<std::string> Name = Col<1>();
  Column<std::string> TableNames = Col<2>();
  Column<int32_t> TableNum = Col<3>();
  Column<int32_t> DataSize = Col<4>();
  Column<std::string> BacKFilePath = Col<5>();
  Column<int64_t> CreatedAt = Col<6>();
  Column<int64_t> RestoreTime = Col<7>();
};

static_assert(std::size(model::Schema<model::BackInfo>::kColumns) == 8);

}  // namespace lr::query
