// The descriptor of t_person: its query object and a typed column object per column.
// Made from the row type's schema by descgen (field order); a test keeps the two in step.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/person.h"

namespace lr::query {

using PersonDo = TableDo<model::Person>;

// Binds the columns of a person row to typed members that query code can name. The inherited
// constructors build the Descriptor base first and the member initializers run after it, so each
// Col<N>() call works on a finished base. N is a position in the row's schema, not a lookup by
// name, so members and schema must keep the same order.
class PersonDesc final : public Descriptor<model::Person, PersonDesc> {
 public:
  using Descriptor::Descriptor;

  Column<int64_t> ID = Col<0>();
  Column<std::string> Name = Col<1>();
  Column<std::string> NameAlias = Col<2>();
  Column<std::string> NameEng = Col<3>();
  Column<int64_t> CategID = Col<4>();
  Column<std::string> CategName = Col<5>();
  Column<int64_t> AreaID = Col<6>();
  Column<std::string> AreaName = Col<7>();
  Column<int32_t> Gender = Col<8>();
  Column<std::string> BloodType = Col<9>();
  Column<std::string> Constellation = Col<10>();
  // Height and Weight are text, so they compare character by character: "95" comes after "180".
  Column<std::string> Height = Col<11>();
  Column<std::string> Weight = Col<12>();
  Column<std::string> Nationality = Col<13>();
  Column<std::string> Ethnic = Col<14>();
  Column<std::string> Birthday = Col<15>();
  Column<std::string> Birthplace = Col<16>();
  Column<std::string> Profession = Col<17>();
  Column<std::string> Brokerage = Col<18>();
  Column<std::string> Weibo = Col<19>();
  Column<std::string> School = Col<20>();
  Column<std::string> MainWork = Col<21>();
  Column<std::string> Relation = Col<22>();
  Column<std::string> Introduction = Col<23>();
  Column<std::string> CoverVertical = Col<24>();
  Column<int32_t> CoverVerticalType = Col<25>();
  Column<std::string> Avatar = Col<26>();
  Column<int32_t> AvatarType = Col<27>();
  Column<std::string> Detail = Col<28>();
  Column<std::string> Keywords = Col<29>();
  Column<int64_t> Popularity = Col<30>();
  Column<int32_t> Status = Col<31>();
  Column<int64_t> SiteID = Col<32>();
  Column<int64_t> CreatedAt = Col<33>();
  Column<int64_t> UpdatedAt = Col<34>();
  Column<uint64_t> DeletedAt = Col<35>();
};

// The highest index above is 35, hence 36 columns. Adding or dropping a schema field stops the
// build here; swapping two fields keeps the count and passes.
static_assert(std::size(model::Schema<model::Person>::kColumns) == 36);

}  // namespace lr::query
