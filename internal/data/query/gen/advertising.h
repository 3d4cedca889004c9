// The descriptor of t_advertising: its query object and a typed column object per column.
// Made from the row type's schema by descgen (field order); a test keeps the two in step.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/advertising.h"

namespace lr::query {

using AdvertisingDo = TableDo<model::Advertising>;

class AdvertisingDesc final : public Descriptor<model::Advertising, AdvertisingDesc> {
 public:
  using Descriptor::Descriptor;

  Column<int64_t> ID = Col<0>();
  Column<int32_t> Type = Col<1>();
  Column<int32_t> Order = Col<2>();
  Column<std::string> Name = Col<3>();
  Column<int64_t> LibraryID = Col<4>();
  Column<int32_t> ImageType = Col<5>();
  Column<std::string> Image = Col<6>();
  Column<std::string> WorldStyle = Col<7>();
  Column<std::string> ShowPosition = Col<8>();
  Column<int32_t> ShowTime = Col<9>();
  Column<std::string> JumpAddr = Col<10>();
  Column<int32_t> Status = Col<11>();
  Column<int64_t> CreatedAt = Col<12>();
  Column<int64_t> UpdatedAt = Col<13>();
  Column<uint64_t> DeletedAt = Col<14>();
};

static_assert(std::size(model::Schema<model::Advertising>::kColumns) == 15);

}  // namespace lr::query
