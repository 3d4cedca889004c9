/*
 * Pairs the row struct of a position with its compile-time schema, column by column in the same
 * order. All five columns are not null, and no index is declared besides the primary key, so a
 * search by name has none to use.
 */
#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

// One of the fixed places in the app where advertisements show.
struct AdvPosition {
  static constexpr const char* kTableName = "t_adv_position";
  static constexpr const char* kTableComment = "广告位表";

  int64_t id = 0;
  std::string name;
  int64_t created_at = 0;
  int64_t updated_at = 0;
  // A soft-deleted row stays in the table and goes on holding its id, which is why InsertDrawn
  // looks for a taken key with Unscoped.
  uint64_t deleted_at = 0;
};

template <>
struct Schema<AdvPosition> {
  // The auto_time marks set the two times apart: f_created_at belongs to the insert, f_updated_at
  // to later updates as well.
  static constexpr Column kColumns[] = {
      {.name = "f_id",
       .field = "ID",
       .json_name = "id",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .primary_key = true},
      {.name = "f_name",
       .field = "Name",
       .json_name = "name",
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
       .soft_delete = true},
  };
  static constexpr Member<AdvPosition> kMembers[] = {
      &AdvPosition::id, &AdvPosition::name, &AdvPosition::created_at, &AdvPosition::updated_at,
      &AdvPosition::deleted_at};
  static constexpr TableInfo kTable{AdvPosition::kTableName, AdvPosition::kTableComment, kColumns};
};

static_assert(SchemaMatchesRow<AdvPosition>());

}  // namespace lr::model
