// The descriptor of t_collect: its query object and a typed column object per column.
// Made from the row type's schema by descgen (field order); a test keeps the two in step.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/collect.h"

namespace lr::query {

using CollectDo = TableDo<model::Collect>;

class CollectDesc final : public Descriptor<model::Collect, CollectDesc> {
 public:
  using Descriptor::Descriptor;

  Column<int64_t> ID = Col<0>();
  Column<std::string> Name = Col<1>();
  Column<int32_t> ResourceType = Col<2>();
  Column<std::string> VideoResourceType = Col<3>();
  Column<int32_t> ContentType = Col<4>();
  Column<std::string> CollectAddr = Col<5>();
  Column<std::string> SeedKey = Col<6>();
  Column<std::string> OtherParam = Col<7>();
  Column<int32_t> DataHanding = Col<8>();
  Column<int32_t> InterfaceType = Col<9>();
  Column<int64_t> SiteID = Col<10>();
  Column<std::string> SiteName = Col<11>();
  Column<int32_t> Status = Col<12>();
  Column<int32_t> Order = Col<13>();
  Column<std::string> CategoryBind = Col<14>();
  Column<int64_t> CollectTime = Col<15>();
  Column<std::string> ResDescription = Col<16>();
  Column<std::string> HarvestHolder = Col<17>();
  Column<int64_t> HarvestLeaseUntil = Col<18>();
  Column<int64_t> CreatedAt = Col<19>();
  Column<int64_t> UpdatedAt = Col<20>();
  Column<uint64_t> DeletedAt = Col<21>();
};

static_assert(std::size(model::Schema<model::Collect>::kColumns) == 22);

}  // namespace lr::query
