// The descriptor of t_collect_detail: its query object and a typed column object per column.
// Made from the row type's schema by descgen (field order); a test keeps the two in step.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/collect_detail.h"

namespace lr::query {

using CollectDetailDo = TableDo<model::CollectDetail>;

class CollectDetailDesc final : public Descriptor<model::CollectDetail, CollectDetailDesc> {
 public:
  using Descriptor::Descriptor;

  Column<int64_t> ID = Col<0>();
  Column<int64_t> LogID = Col<1>();
  Column<std::string> ResourceName = Col<2>();
  Column<std::string> Category = Col<3>();
  Column<std::string> SubCategory = Col<4>();
  Column<int64_t> SiteCategoryId = Col<5>();
  Column<int64_t> SiteSubCategoryId = Col<6>();
  Column<int32_t> DataType = Col<7>();
  Column<int32_t> Status = Col<8>();
  Column<std::string> Remark = Col<9>();
  Column<int64_t> CreatedAt = Col<10>();
};

static_assert(std::size(model::Schema<model::CollectDetail>::kColumns) == 11);

}  // namespace lr::query
