// The descriptor of t_picture: its query object and a typed column object per column.
// Made from the row type's schema by descgen (field order); a test keeps the two in step.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/picture.h"

namespace lr::query {

using PictureDo = TableDo<model::Picture>;

class PictureDesc final : public Descriptor<model::Picture, PictureDesc> {
 public:
  using Descriptor::Descriptor;

  Column<int64_t> ID = Col<0>();
  Column<std::string> Name = Col<1>();
  Column<int64_t> CategID = Col<2>();
  Column<std::string> CategName = Col<3>();
  Column<int64_t> SubcategID = Col<4>();
  Column<std::string> SubcategName = Col<5>();
  Column<int32_t> PublishStatus = Col<6>();
  Column<int64_t> Price = Col<7>();
  Column<int32_t> PriceType = Col<8>();
  Column<std::string> Author = Col<9>();
  Column<int32_t> Status = Col<10>();
  Column<std::string> Introduction = Col<11>();
  Column<std::string> CoverVertical = Col<12>();
  Column<int32_t> CoverVerticalType = Col<13>();
  Column<std::string> CoverHorizontal = Col<14>();
  Column<int32_t> CoverHorizontalType = Col<15>();
  Column<int64_t> ChapterCount = Col<16>();
  Column<int64_t> PictureCount = Col<17>();
  Column<int64_t> Popularity = Col<18>();
  Column<int32_t> FileType = Col<19>();
  Column<std::string> Keywords = Col<20>();
  Column<int64_t> SiteID = Col<21>();
  Column<int64_t> CreatedAt = Col<22>();
  Column<int64_t> UpdatedAt = Col<23>();
  Column<uint64_t> DeletedAt = Col<24>();
};

static_assert(std::size(model::Schema<model::Picture>::kColumns) == 25);

}  // namespace lr::query
