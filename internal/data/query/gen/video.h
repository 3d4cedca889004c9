// The descriptor of t_video: its query object and a typed column object per column.
// Made from the row type's schema by descgen (field order); a test keeps the two in step.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/video.h"

namespace lr::query {

using VideoDo = TableDo<model::Video>;

// Gives query code the columns of a video row as typed members, each tied by its number to one
// place in the schema. A field inserted in the schema moves all that follow: one placed right
// after Status (14) takes 15, pushes Area to 16 and DeletedAt to 40, so the numbers below it must
// change together.
class VideoDesc final : public Descriptor<model::Video, VideoDesc> {
 public:
  using Descriptor::Descriptor;

  Column<int64_t> ID = Col<0>();
  Column<std::string> Name = Col<1>();
  Column<std::string> NameAlias = Col<2>();
  Column<std::string> NameEng = Col<3>();
  Column<int64_t> CategID = Col<4>();
  Column<std::string> CategName = Col<5>();
  Column<int64_t> SubcategID = Col<6>();
  Column<std::string> SubcategName = Col<7>();
  Column<std::string> Introduction = Col<8>();
  Column<std::string> CoverVertical = Col<9>();
  Column<int32_t> CoverVerticalType = Col<10>();
  Column<std::string> CoverHorizontal = Col<11>();
  Column<int32_t> CoverHorizontalType = Col<12>();
  Column<int32_t> Origin = Col<13>();
  Column<int32_t> Status = Col<14>();
  Column<std::string> Area = Col<15>();
  Column<int64_t> AreaID = Col<16>();
  Column<std::string> Year = Col<17>();
  Column<std::string> Lang = Col<18>();
  Column<int32_t> PublishStatus = Col<19>();
  Column<std::string> Actors = Col<20>();
  Column<std::string> Directors = Col<21>();
  Column<std::string> ReleaseDate = Col<22>();
  Column<std::string> Episode = Col<23>();
  Column<std::string> EpisodeTotal = Col<24>();
  Column<std::string> Duration = Col<25>();
  // An integer column: divided by another integer, it makes the MySQL renderer write DIV, so 87
  // over 10 gives 8, not 8.7.
  Column<int32_t> ScoreDouban = Col<26>();
  Column<int32_t> ScoreImdb = Col<27>();
  Column<std::string> Note = Col<28>();
  Column<std::string> PlayURL = Col<29>();
  Column<std::string> Highlight = Col<30>();
  Column<int64_t> Price = Col<31>();
  Column<int32_t> PriceType = Col<32>();
  Column<int64_t> SiteID = Col<33>();
  Column<int64_t> Popularity = Col<34>();
  Column<int32_t> Score = Col<35>();
  Column<std::string> Keywords = Col<36>();
  Column<int64_t> CreatedAt = Col<37>();
  Column<int64_t> UpdatedAt = Col<38>();
  // Unsigned, unlike CreatedAt and UpdatedAt: a negative value converted to this type wraps, -1
  // becoming 18446744073709551615.
  Column<uint64_t> DeletedAt = Col<39>();
};

// Indexes 0 to 39 make 40 columns; a change in the number of schema fields fails the build until
// this list follows.
static_assert(std::size(model::Schema<model::Video>::kColumns) == 40);

}  // namespace lr::query
