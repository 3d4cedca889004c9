// The descriptor of t_album_collection: its query object and a typed column object per column.
// Made from the row type's schema by descgen (field order); a test keeps the two in step.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/album_collection.h"

namespace lr::query {

using AlbumCollectionDo = TableDo<model::AlbumCollection>;

class AlbumCollectionDesc final : public Descriptor<model::AlbumCollection, AlbumCollectionDesc> {
 public:
  using Descriptor::Descriptor;

  Column<int64_t> ID = Col<0>();
  Column<int64_t> ResID = Col<1>();
  Column<std::string> ResName = Col<2>();
  Column<int64_t> ResOrder = Col<3>();
  Column<int32_t> Module = Col<4>();
  Column<int64_t> AlbumID = Col<5>();
  Column<std::string> AlbumName = Col<6>();
  Column<int64_t> SiteID = Col<7>();
  Column<int64_t> CreatedAt = Col<8>();
  Column<int64_t> UpdatedAt = Col<9>();
  Column<uint64_t> DeletedAt = Col<10>();
};

static_assert(std::size(model::Schema<model::AlbumCollection>::kColumns) == 11);

}  // namespace lr::query
