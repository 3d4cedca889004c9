// The descriptor of t_collect_task: its query object and a typed column object per column.
// Made from the row type's schema by descgen (field order); a test keeps the two in step.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/collect_task.h"

namespace lr::query {

using CollectTaskDo = TableDo<model::CollectTask>;

class CollectTaskDesc final : public Descriptor<model::CollectTask, CollectTaskDesc> {
 public:
  using Descriptor::Descriptor;

  Column<int64_t> ID = Col<0>();
  Column<std::string> Name = Col<1>();
  Column<int64_t> CollectId = Col<2>();
  Column<std::string> CollectName = Col<3>();
  Column<int32_t> ResourceType = Col<4>();
  Column<int32_t> CollectScope = Col<5>();
  Column<int32_t> TaskRule = Col<6>();
  Column<std::string> TaskDate = Col<7>();
  Column<std::string> TaskTime = Col<8>();
  Column<int32_t> ContentDistribute = Col<9>();
  Column<int32_t> ContentType = Col<10>();
  Column<int32_t> PriceSet = Col<11>();
  Column<std::string> Price = Col<12>();
  Column<int32_t> Status = Col<13>();
  Column<int32_t> Order = Col<14>();
  Column<int64_t> CollectTime = Col<15>();
  Column<int64_t> NextCollectTime = Col<16>();
  Column<int64_t> ClaimedFireAt = Col<17>();
  Column<std::string> HarvestHolder = Col<18>();
  Column<int64_t> HarvestLeaseUntil = Col<19>();
  Column<int64_t> CreatedAt = Col<20>();
  Column<int64_t> UpdatedAt = Col<21>();
  Column<uint64_t> DeletedAt = Col<22>();
};

static_assert(std::size(model::Schema<model::CollectTask>::kColumns) == 23);

}  // namespace lr::query
