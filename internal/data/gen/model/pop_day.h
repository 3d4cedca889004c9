/*
 * Maps t_pop_day to the PopDay row, a counter per item, and to the column list in Schema<PopDay>.
 * An item is named by res_id together with module, and the only times in the row are the creation
 * and update times, so there is no separate date column. Both indexes include the creation time,
 * which lets a query narrow by item and time together.
 */
#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

// The popularity one item gained on one day.
struct PopDay {
  static constexpr const char* kTableName = "t_pop_day";
  static constexpr const char* kTableComment = "日人气表";

  int64_t id = 0;
  int64_t res_id = 0;
  int64_t module = 0;
  // The column may be NULL, yet this plain integer has no state for NULL, so a row object cannot
  // tell "no value" from a count of 0.
  int64_t pop_day = 0;
  int64_t created_at = 0;
  int64_t updated_at = 0;
  uint64_t deleted_at = 0;
};

template <>
struct Schema<PopDay> {
  // By their ranks, i_lr_pop_day_res runs f_res_id (2), f_module (4), f_deleted_at (6),
  // f_created_at (8): three columns to match exactly, then a time range. i_pop_day_resid starts
  // with f_created_at (2) and then f_res_id (4). Neither is unique, so the indexes do not hold an
  // item to one row a day.
  static constexpr Column kColumns[] = {
      {.name = "f_id",
       .field = "ID",
       .json_name = "id",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .primary_key = true},
      {.name = "f_res_id",
       .field = "ResID",
       .json_name = "res_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true,
       .indexes = {{"i_pop_day_resid", false, 4}, {"i_lr_pop_day_res", false, 2}}},
      {.name = "f_module",
       .field = "Module",
       .json_name = "module",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true,
       .indexes = {{"i_lr_pop_day_res", false, 4}}},
      {.name = "f_pop_day",
       .field = "PopDay",
       .json_name = "pop_day",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64},
      {.name = "f_created_at",
       .field = "CreatedAt",
       .json_name = "created_at",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .auto_time = AutoTime::kCreate,
       .indexes = {{"i_pop_day_resid", false, 2}, {"i_lr_pop_day_res", false, 8}}},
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
       .indexes = {{"i_lr_pop_day_res", false, 6}}},
  };
  static constexpr Member<PopDay> kMembers[] = {
      &PopDay::id,         &PopDay::res_id,     &PopDay::module,    &PopDay::pop_day,
      &PopDay::created_at, &PopDay::updated_at, &PopDay::deleted_at};
  static constexpr TableInfo kTable{PopDay::kTableName, PopDay::kTableComment, kColumns};
};

static_assert(SchemaMatchesRow<PopDay>());

}  // namespace lr::model
