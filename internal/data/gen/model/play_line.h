/*
 * Maps t_play_line to the PlayLine row and to a column list that generic code can walk at compile
 * time. Schema<PlayLine> holds the column facts, the pointers to the matching row fields and the
 * table entry that bundles name, comment and columns. No column is indexed beyond the primary key,
 * and none is marked for soft deletion.
 */
#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

// One row of a play line: a play domain paired with a seed-server mark.
// f_deleted_at is a plain integer here that nothing writes; play lines are removed for good.
struct PlayLine {
  static constexpr const char* kTableName = "t_play_line";
  static constexpr const char* kTableComment = "播放线路表";

  int64_t id = 0;
  std::string name;
  std::string domain;
  std::string seed_mark;
  int32_t order = 0;
  // A new PlayLine starts at 0 while the column's own default is 1, so code that adds a line
  // should set the status itself rather than count on either default.
  int32_t status = 0;
  std::string remark;
  int64_t created_at = 0;
  int64_t updated_at = 0;
  // The field is delete_at, but its column and JSON name are f_deleted_at and deleted_at; a search
  // for one spelling misses the other. It is signed, in step with ValueType::kInt64 in its column.
  int64_t delete_at = 0;
};

template <>
struct Schema<PlayLine> {
  // Only f_remark may be NULL; the other columns, the seed mark included, need a value in every
  // row.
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
      {.name = "f_domain",
       .field = "Domain",
       .json_name = "domain",
       .sql_type = "TEXT",
       .type = ValueType::kText,
       .not_null = true},
      {.name = "f_seed_mark",
       .field = "SeedMark",
       .json_name = "seed_mark",
       .sql_type = "TEXT",
       .type = ValueType::kText,
       .not_null = true},
      {.name = "f_order",
       .field = "Order",
       .json_name = "order",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32,
       .not_null = true},
      {.name = "f_status",
       .field = "Status",
       .json_name = "status",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32,
       .not_null = true,
       .default_value = "1"},
      {.name = "f_remark",
       .field = "Remark",
       .json_name = "remark",
       .sql_type = "TEXT",
       .type = ValueType::kText},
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
       .field = "DeleteAt",
       .json_name = "deleted_at",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true},
  };
  // Ten pointers for ten columns, in column order; delete_at comes last, beside f_deleted_at.
  static constexpr Member<PlayLine> kMembers[] = {
      &PlayLine::id,         &PlayLine::name,     &PlayLine::domain, &PlayLine::seed_mark,
      &PlayLine::order,      &PlayLine::status,   &PlayLine::remark, &PlayLine::created_at,
      &PlayLine::updated_at, &PlayLine::delete_at};
  static constexpr TableInfo kTable{PlayLine::kTableName, PlayLine::kTableComment, kColumns};
};

static_assert(SchemaMatchesRow<PlayLine>());

}  // namespace lr::model
