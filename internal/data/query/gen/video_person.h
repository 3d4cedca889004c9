// The descriptor of t_video_person: its query object and a typed column object per column.
// Made from the row type's schema by descgen (field order); a test keeps the two in step.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/video_person.h"

namespace lr::query {

using VideoPersonDo = TableDo<model::VideoPerson>;

class VideoPersonDesc final : public Descriptor<model::VideoPerson, VideoPersonDesc> {
 public:
  using Descriptor::Descriptor;

  Column<int64_t> ID = Col<0>();
  Column<int64_t> VideoID = Col<1>();
  Column<int64_t> PersonID = Col<2>();
  Column<std::string> PersonName = Col<3>();
  Column<int32_t> Type = Col<4>();
  Column<int64_t> SiteID = Col<5>();
  Column<int64_t> CreatedAt = Col<6>();
  Column<int64_t> UpdatedAt = Col<7>();
  Column<uint64_t> DeletedAt = Col<8>();
};

static_assert(std::size(model::Schema<model::VideoPerson>::kColumns) == 9);

}  // namespace lr::query
