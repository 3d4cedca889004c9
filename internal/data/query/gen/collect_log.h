// The descriptor of t_collect_log: its query object and a typed column object per column.
// Made from the row type's schema by descgen (field order); a test keeps the two in step.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/collect_log.h"

namespace lr::query {

using CollectLogDo = TableDo<model::CollectLog>;

class CollectLogDesc final : public Descriptor<model::CollectLog, CollectLogDesc> {
 public:
  using Descriptor::Descriptor;

  Column<int64_t> ID = Col<0>();
  Column<int64_t> CollectID = Col<1>();
  Column<std::string> ResourceName = Col<2>();
  Column<int32_t> ResourceType = Col<3>();
  Column<int32_t> ContentType = Col<4>();
  Column<int64_t> SiteId = Col<5>();
  Column<std::string> SiteName = Col<6>();
  Column<int32_t> Success = Col<7>();
  Column<int32_t> Failed = Col<8>();
  Column<int64_t> CreatedAt = Col<9>();
};

static_assert(std::size(model::Schema<model::CollectLog>::kColumns) == 10);

}  // namespace lr::query
