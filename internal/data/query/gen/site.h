// The descriptor of t_site: its query object and a typed column object per column.
// Made from the row type's schema by descgen (field order); a test keeps the two in step.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/site.h"

namespace lr::query {

using SiteDo = TableDo<model::Site>;

class SiteDesc final : public Descriptor<model::Site, SiteDesc> {
 public:
  using Descriptor::Descriptor;

  Column<int64_t> ID = Col<0>();
  Column<std::string> SiteName = Col<1>();
  Column<int32_t> Type = Col<2>();
  Column<int32_t> Status = Col<3>();
  Column<std::string> Introduction = Col<4>();
  Column<int64_t> Order = Col<5>();
  Column<int64_t> CreatedUserID = Col<6>();
  Column<std::string> CreatedUserName = Col<7>();
  Column<std::string> Icon = Col<8>();
  Column<int32_t> IconType = Col<9>();
  Column<int64_t> CreatedAt = Col<10>();
  Column<int64_t> UpdatedAt = Col<11>();
  Column<uint64_t> DeletedAt = Col<12>();
};

static_assert(std::size(model::Schema<model::Site>::kColumns) == 13);

}  // namespace lr::query
