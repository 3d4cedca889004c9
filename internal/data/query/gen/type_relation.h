// The descriptor of t_type_relation: its query object and a typed column object per column.
// Made from the row type's schema by descgen (field order); a test keeps the two in step.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/type_relation.h"

namespace lr::query {

using TypeRelationDo = TableDo<model::TypeRelation>;

class TypeRelationDesc final : public Descriptor<model::TypeRelation, TypeRelationDesc> {
 public:
  using Descriptor::Descriptor;

  Column<int64_t> ID = Col<0>();
  Column<int32_t> Module = Col<1>();
  Column<int64_t> ResID = Col<2>();
  Column<std::string> ResName = Col<3>();
  Column<int64_t> TypeID = Col<4>();
  Column<std::string> TypeName = Col<5>();
  Column<int64_t> CreatedAt = Col<6>();
  Column<int64_t> UpdatedAt = Col<7>();
  Column<uint64_t> DeletedAt = Col<8>();
};

static_assert(std::size(model::Schema<model::TypeRelation>::kColumns) == 9);

}  // namespace lr::query
