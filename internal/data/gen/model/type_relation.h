/*
 * Describes the rows of t_type_relation, each of which joins one item (res_id) to one type
 * (type_id), so an item can have several types and a type several items. The struct carries the
 * values, while Schema<TypeRelation> gives the columns, their indexes and the matching member
 * pointers at compile time.
 */
#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

// The link between an item and a type.
struct TypeRelation {
  static constexpr const char* kTableName = "t_type_relation";
  static constexpr const char* kTableComment = "类型关联表";

  int64_t id = 0;
  int32_t module = 0;
  int64_t res_id = 0;
  // The name is stored in this row beside res_id, as type_name is beside type_id, so a rename
  // elsewhere does not show here unless this row is written too.
  std::string res_name;
  int64_t type_id = 0;
  std::string type_name;
  int64_t created_at = 0;
  int64_t updated_at = 0;
  uint64_t deleted_at = 0;
};

template <>
struct Schema<TypeRelation> {
  // The number in an index entry sets the column's place in that index. i_type_relation_rid is
  // deleted_at (2), res_id (4); i_type_relation_tid is deleted_at (2), type_id (4);
  // i_lr_type_rel_join is type_id (2), deleted_at (4), res_id (6), which lets a join go from a
  // type to its item ids within the index. None of them is flagged unique.
  static constexpr Column kColumns[] = {
      {.name = "f_id",
       .field = "ID",
       .json_name = "id",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .primary_key = true},
      {.name = "f_module",
       .field = "Module",
       .json_name = "module",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32,
       .not_null = true},
      {.name = "f_res_id",
       .field = "ResID",
       .json_name = "res_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true,
       .indexes = {{"i_type_relation_rid", false, 4}, {"i_lr_type_rel_join", false, 6}}},
      {.name = "f_res_name",
       .field = "ResName",
       .json_name = "res_name",
       .sql_type = "TEXT",
       .type = ValueType::kText,
       .not_null = true},
      {.name = "f_type_id",
       .field = "TypeID",
       .json_name = "type_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true,
       .indexes = {{"i_type_relation_tid", false, 4}, {"i_lr_type_rel_join", false, 2}}},
      {.name = "f_type_name",
       .field = "TypeName",
       .json_name = "type_name",
       .sql_type = "TEXT",
       .type = ValueType::kText,
       .not_null = true},
      {.name = "f_created_at",
       .field = "CreatedAt",
       .json_name = "created_at",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .auto_time = AutoTime::kCreate},
      {.name = "f_updated_at",
       .field = "UpdatedAt",
       .json_name = "updated_at",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .auto_time = AutoTime::kUpdate},
      {.name = "f_deleted_at",
       .field = "DeletedAt",
       .json_name = "deleted_at",
       .sql_type = "INTEGER",
       .type = ValueType::kUint64,
       .not_null = true,
       .soft_delete = true,
       .indexes = {{"i_type_relation_tid", false, 2},
                   {"i_type_relation_rid", false, 2},
                   {"i_lr_type_rel_join", false, 4}}},
  };
  // Listed in the order of kColumns; index 2 is f_res_id and &TypeRelation::res_id.
  static constexpr Member<TypeRelation> kMembers[] = {
      &TypeRelation::id,         &TypeRelation::module,     &TypeRelation::res_id,
      &TypeRelation::res_name,   &TypeRelation::type_id,    &TypeRelation::type_name,
      &TypeRelation::created_at, &TypeRelation::updated_at, &TypeRelation::deleted_at};
  static constexpr TableInfo kTable{TypeRelation::kTableName, TypeRelation::kTableComment,
                                    kColumns};
};

static_assert(SchemaMatchesRow<TypeRelation>());

}  // namespace lr::model
