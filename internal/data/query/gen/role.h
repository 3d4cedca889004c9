// The descriptor of t_role: its query object and a typed column object per column.
// Made from the row type's schema by descgen (field order); a test keeps the two in step.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/role.h"

namespace lr::query {

using RoleDo = TableDo<model::Role>;

class RoleDesc final : public Descriptor<model::Role, RoleDesc> {
 public:
  using Descriptor::Descriptor;

  Column<int64_t> ID = Col<0>();
  Column<std::string> Name = Col<1>();
  Column<std::string> NameAlias = Col<2>();
  Column<std::string> NameEng = Col<3>();
  Column<int64_t> VideoID = Col<4>();
  Column<std::string> VideoName = Col<5>();
  Column<int64_t> PersonID = Col<6>();
  Column<std::string> PersonName = Col<7>();
  Column<int32_t> Status = Col<8>();
  Column<std::string> Introduction = Col<9>();
  Column<std::string> Cover = Col<10>();
  Column<int32_t> CoverType = Col<11>();
  Column<int64_t> SiteID = Col<12>();
  Column<std::string> Keywords = Col<13>();
  Column<int64_t> Popularity = Col<14>();
  Column<int64_t> CreatedAt = Col<15>();
  Column<int64_t> UpdatedAt = Col<16>();
  Column<uint64_t> DeletedAt = Col<17>();
};

static_assert(std::size(model::Schema<model::Role>::kColumns) == 18);

}  // namespace lr::query
