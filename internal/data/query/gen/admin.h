// The descriptor of t_admin: its query object and a typed column object per column.
// Made from the row type's schema by descgen (field order); a test keeps the two in step.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/admin.h"

namespace lr::query {

using AdminDo = TableDo<model::Admin>;

class AdminDesc final : public Descriptor<model::Admin, AdminDesc> {
 public:
  using Descriptor::Descriptor;

  Column<int64_t> ID = Col<0>();
  Column<std::string> Username = Col<1>();
  Column<std::string> Password = Col<2>();
  Column<std::string> Role = Col<3>();
  Column<std::string> LastIP = Col<4>();
  Column<std::string> LastAddr = Col<5>();
  Column<int32_t> Status = Col<6>();
  Column<std::string> Remark = Col<7>();
  Column<int64_t> LastLoginTime = Col<8>();
  Column<int64_t> CreatedAt = Col<9>();
  Column<int64_t> UpdatedAt = Col<10>();
  Column<uint64_t> DeletedAt = Col<11>();
};

static_assert(std::size(model::Schema<model::Admin>::kColumns) == 12);

}  // namespace lr::query
