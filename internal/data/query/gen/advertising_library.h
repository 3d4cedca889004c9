// The descriptor of t_advertising_library: its query object and a typed column object per column.
// Made from the row type's schema by descgen (field order); a test keeps the two in step.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/advertising_library.h"

namespace lr::query {

using AdvertisingLibraryDo = TableDo<model::AdvertisingLibrary>;

class AdvertisingLibraryDesc final
    : public Descriptor<model::AdvertisingLibrary, AdvertisingLibraryDesc> {
 public:
  using Descriptor::Descriptor;

  Column<int64_t> ID = Col<0>();
  Column<std::string> Name = Col<1>();
  Column<int32_t> IconType = Col<2>();
  Column<std::string> IconUrl = Col<3>();
  Column<std::string> Intro = Col<4>();
  Column<int32_t> Order = Col<5>();
  Column<int32_t> Status = Col<6>();
  Column<std::string> CreateUser = Col<7>();
  Column<int64_t> CreateID = Col<8>();
  Column<int32_t> CarouselAdvDurationdvDuration = Col<9>();
  Column<int64_t> CreatedAt = Col<10>();
  Column<int64_t> UpdatedAt = Col<11>();
  Column<uint64_t> DeletedAt = Col<12>();
};

static_assert(std::size(model::Schema<model::AdvertisingLibrary>::kColumns) == 13);

}  // namespace lr::query
