// The descriptor of t_person_categ: its query object and a typed column object per column.
// Made from the row type's schema by descgen (field order); a test keeps the two in step.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/person_categ.h"

namespace lr::query {

using PersonCategDo = TableDo<model::PersonCateg>;

class PersonCategDesc final : public Descriptor<model::PersonCateg, PersonCategDesc> {
 public:
  using Descriptor::Descriptor;

  Column<int64_t> ID = Col<0>();
  Column<std::string> Name = Col<1>();
  Column<int64_t> Order = Col<2>();
  Column<int32_t> Status = Col<3>();
  Column<int64_t> SiteID = Col<4>();
  Column<int64_t> CreatedAt = Col<5>();
  Column<int64_t> UpdatedAt = Col<6>();
  Column<uint64_t> DeletedAt = Col<7>();
};

static_assert(std::size(model::Schema<model::PersonCateg>::kColumns) == 8);

}  // namespace lr::query
