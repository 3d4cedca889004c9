// The descriptor of t_extra: its query object and a typed column object per column.
// Made from the row type's schema by descgen (field order); a test keeps the two in step.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/extra.h"

namespace lr::query {

using ExtraDo = TableDo<model::Extra>;

class ExtraDesc final : public Descriptor<model::Extra, ExtraDesc> {
 public:
  using Descriptor::Descriptor;

  Column<int64_t> ID = Col<0>();
  Column<int64_t> ResID = Col<1>();
  Column<int64_t> Module = Col<2>();
  Column<int32_t> PopStar = Col<3>();
  Column<int32_t> PopScore = Col<4>();
  Column<int64_t> PopTotal = Col<5>();
  Column<int64_t> PopPeopleCount = Col<6>();
  Column<int64_t> PopView = Col<7>();
  Column<int64_t> PopLike = Col<8>();
  Column<int64_t> PopDislike = Col<9>();
  Column<int64_t> PopCollection = Col<10>();
  Column<int64_t> PopShareCount = Col<11>();
  Column<int32_t> PopCompensated = Col<12>();
  Column<int32_t> PopAddStar = Col<13>();
  Column<int32_t> PopAddScore = Col<14>();
  Column<int64_t> PopAddTotal = Col<15>();
  Column<int64_t> PopAddDay = Col<16>();
  Column<int64_t> PopAddWeek = Col<17>();
  Column<int64_t> PopAddMonth = Col<18>();
  Column<int64_t> PopAddPeopleCount = Col<19>();
  Column<int64_t> PopAddView = Col<20>();
  Column<int64_t> PopAddLike = Col<21>();
  Column<int64_t> PopAddDislike = Col<22>();
  Column<int64_t> PopAddCollection = Col<23>();
  Column<int64_t> PopAddShareCount = Col<24>();
  Column<int64_t> CreatedAt = Col<25>();
  Column<int64_t> UpdatedAt = Col<26>();
  Column<uint64_t> DeletedAt = Col<27>();
};

static_assert(std::size(model::Schema<model::Extra>::kColumns) == 28);

}  // namespace lr::query
