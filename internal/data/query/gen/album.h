// The descriptor of t_album: its query object and a typed column object per column.
// Made from the row type's schema by descgen (field order); a test keeps the two in step.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/album.h"

namespace lr::query {

using AlbumDo = TableDo<model::Album>;

class AlbumDesc final : public Descriptor<model::Album, AlbumDesc> {
 public:
  using Descriptor::Descriptor;

  Column<int64_t> ID = Col<0>();
  Column<int32_t> Module = Col<1>();
  Column<std::string> Name = Col<2>();
  Column<int64_t> Order = Col<3>();
  Column<int32_t> Status = Col<4>();
  Column<int32_t> Position = Col<5>();
  Column<std::string> Price = Col<6>();
  Column<int32_t> PriceType = Col<7>();
  Column<int64_t> SiteID = Col<8>();
  Column<int64_t> CreatedAt = Col<9>();
  Column<int64_t> UpdatedAt = Col<10>();
  Column<uint64_t> DeletedAt = Col<11>();
};

static_assert(std::size(model::Schema<model::Album>::kColumns) == 12);

}  // namespace lr::query
