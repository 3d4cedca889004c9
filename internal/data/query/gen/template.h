// The descriptor of t_template: its query object and a typed column object per column.
// Made from the row type's schema by descgen (field order); a test keeps the two in step.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/template.h"

namespace lr::query {

using TemplateDo = TableDo<model::Template>;

class TemplateDesc final : public Descriptor<model::Template, TemplateDesc> {
 public:
  using Descriptor::Descriptor;

  Column<int64_t> ID = Col<0>();
  Column<std::string> Name = Col<1>();
  Column<int32_t> Type = Col<2>();
  Column<std::string> Style = Col<3>();
  Column<int64_t> VideoSiteId = Col<4>();
  Column<int64_t> ArticleSiteId = Col<5>();
  Column<int64_t> PictureSiteId = Col<6>();
  Column<int64_t> AdvLibId = Col<7>();
  Column<int64_t> CreateAdminId = Col<8>();
  Column<int32_t> PublishStatus = Col<9>();
  Column<int64_t> PublishTime = Col<10>();
  Column<std::string> Data = Col<11>();
  Column<int32_t> Status = Col<12>();
  Column<int64_t> CreatedAt = Col<13>();
  Column<int64_t> UpdatedAt = Col<14>();
  Column<uint64_t> DeletedAt = Col<15>();
};

static_assert(std::size(model::Schema<model::Template>::kColumns) == 16);

}  // namespace lr::query
