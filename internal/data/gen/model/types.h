/*
 * Describes the rows of t_types, which place a named type under a category, a module and a site.
 * The struct holds the values and Schema<Types> the columns, with one unique index spread over
 * five of them to keep names from repeating within the same scope. The two lists in the schema
 * must stay in step with each other and with the struct.
 */
#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

// A type under a top-level category.
struct Types {
  static constexpr const char* kTableName = "t_types";
  static constexpr const char* kTableComment = "类型表";

  int64_t id = 0;
  int32_t module = 0;
  std::string name;
  // The SQL column is f_order, which avoids the reserved word ORDER; the JSON name is the bare
  // word, so the two cannot be swapped in a query.
  int64_t order = 0;
  int32_t status = 0;
  int64_t categ_id = 0;
  // Stored beside categ_id in the same row, so the two have to be written together when the
  // category changes.
  std::string categ_name;
  int64_t site_id = 0;
  int64_t created_at = 0;
  int64_t updated_at = 0;
  uint64_t deleted_at = 0;
};

template <>
struct Schema<Types> {
  // By their numbers, the columns of i_uq_types_name run deleted_at (2), site_id (4), module (6),
  // categ_id (8), name (10). Rows (0, 4, 1, 9, "A") and (0, 4, 1, 9, "A") clash, but a row with
  // another deleted_at does not, so a soft-deleted type need not block its name. All five columns
  // are not_null, so no NULL can slip past the uniqueness.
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
       .not_null = true,
       .indexes = {{"i_uq_types_name", true, 6}}},
      {.name = "f_name",
       .field = "Name",
       .json_name = "name",
       .sql_type = "TEXT",
       .type = ValueType::kText,
       .not_null = true,
       .indexes = {{"i_uq_types_name", true, 10}}},
      {.name = "f_order",
       .field = "Order",
       .json_name = "order",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true},
      {.name = "f_status",
       .field = "Status",
       .json_name = "status",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32},
      {.name = "f_categ_id",
       .field = "CategID",
       .json_name = "categ_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true,
       .indexes = {{"i_uq_types_name", true, 8}}},
      {.name = "f_categ_name",
       .field = "CategName",
       .json_name = "categ_name",
       .sql_type = "TEXT",
       .type = ValueType::kText,
       .not_null = true},
      {.name = "f_site_id",
       .field = "SiteID",
       .json_name = "site_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true,
       .indexes = {{"i_uq_types_name", true, 4}}},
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
       .indexes = {{"i_uq_types_name", true, 2}}},
  };
  // Same order as kColumns, since a pointer does not name its column.
  static constexpr Member<Types> kMembers[] = {
      &Types::id,         &Types::module,     &Types::name,       &Types::order,
      &Types::status,     &Types::categ_id,   &Types::categ_name, &Types::site_id,
      &Types::created_at, &Types::updated_at, &Types::deleted_at};
  static constexpr TableInfo kTable{Types::kTableName, Types::kTableComment, kColumns};
};

static_assert(SchemaMatchesRow<Types>());

}  // namespace lr::model
