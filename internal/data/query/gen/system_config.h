// The descriptor of t_system_config: its query object and a typed column object per column.
// Made from the row type's schema by descgen (field order); a test keeps the two in step.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/system_config.h"

namespace lr::query {

using SystemConfigDo = TableDo<model::SystemConfig>;

class SystemConfigDesc final : public Descriptor<model::SystemConfig, SystemConfigDesc> {
 public:
  using Descriptor::Descriptor;

  Column<int64_t> ID = Col<0>();
  Column<std::string> Name = Col<1>();
  Column<int32_t> ConfigType = Col<2>();
  Column<std::string> Value = Col<3>();
  Column<int64_t> CreatedAt = Col<4>();
  Column<int64_t> UpdatedAt = Col<5>();
  Column<uint64_t> DeletedAt = Col<6>();
};

static_assert(std::size(model::Schema<model::SystemConfig>::kColumns) == 7);

}  // namespace lr::query
