// The descriptor of t_video_option: its query object and a typed column object per column.
// Made from the row type's schema by descgen (field order); a test keeps the two in step.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/video_option.h"

namespace lr::query {

using VideoOptionDo = TableDo<model::VideoOption>;

class VideoOptionDesc final : public Descriptor<model::VideoOption, VideoOptionDesc> {
 public:
  using Descriptor::Descriptor;

  Column<int64_t> ID = Col<0>();
  Column<std::string> Key = Col<1>();
  Column<std::string> Value = Col<2>();
  Column<int64_t> SiteID = Col<3>();
  Column<int64_t> CreatedAt = Col<4>();
  Column<int64_t> UpdatedAt = Col<5>();
  Column<uint64_t> DeletedAt = Col<6>();
};

static_assert(std::size(model::Schema<model::VideoOption>::kColumns) == 7);

}  // namespace lr::query
