/*
 * Describes t_categ, which keeps categories and sub-categories in one table. A Categ row belongs
 * to a site and a module, and parent_id links a sub-category to the row above it, so the tree is
 * stored as plain rows. Schema<Categ> pairs columns and members by position and spreads one
 * five-column index over its entries.
 */
#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

// A category or sub-category of one module of a site.
struct Categ {
  static constexpr const char* kTableName = "t_categ";
  // Means "category table".
  static constexpr const char* kTableComment = "分类表";

  int64_t id = 0;
  int32_t module = 0;
  std::string name;
  std::string cover;
  // Refers to the id of another row in this same table. The column is not marked not_null, but the
  // member has no null state and starts at 0. It is part of the index, so the same name under two
  // parents gives two different index entries.
  int64_t parent_id = 0;
  // 64-bit here, whereas the order fields of AdvertisingLibrary and Collect are 32-bit; code that
  // copies between them has to mind the range.
  int64_t order = 0;
  int32_t status = 0;
  int64_t site_id = 0;
  int32_t position = 0;
  int64_t created_at = 0;
  int64_t updated_at = 0;
  uint64_t deleted_at = 0;
};

template <>
struct Schema<Categ> {
  // i_uq_categ_name has its flag set to true in all five of its entries, while the article and
  // album indexes use false. Sorted by number, its columns are f_deleted_at (2), f_site_id (4),
  // f_module (6), f_name (8) and f_parent_id (10). Rows with the name "News" in modules 1 and 2 of
  // one site therefore differ at the third column.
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
       .indexes = {{"i_uq_categ_name", true, 6}}},
      {.name = "f_name",
       .field = "Name",
       .json_name = "name",
       .sql_type = "TEXT",
       .type = ValueType::kText,
       .not_null = true,
       .indexes = {{"i_uq_categ_name", true, 8}}},
      {.name = "f_cover",
       .field = "Cover",
       .json_name = "cover",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_parent_id",
       .field = "ParentID",
       .json_name = "parent_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .indexes = {{"i_uq_categ_name", true, 10}}},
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
      {.name = "f_site_id",
       .field = "SiteID",
       .json_name = "site_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true,
       .indexes = {{"i_uq_categ_name", true, 4}}},
      {.name = "f_position",
       .field = "Position",
       .json_name = "position",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32},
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
       .indexes = {{"i_uq_categ_name", true, 2}}},
  };
  // Follows kColumns, not the index numbers: module is second and site_id eighth, although
  // f_site_id comes before f_module in the index.
  static constexpr Member<Categ> kMembers[] = {
      &Categ::id,        &Categ::module,     &Categ::name,       &Categ::cover,
      &Categ::parent_id, &Categ::order,      &Categ::status,     &Categ::site_id,
      &Categ::position,  &Categ::created_at, &Categ::updated_at, &Categ::deleted_at};
  static constexpr TableInfo kTable{Categ::kTableName, Categ::kTableComment, kColumns};
};

static_assert(SchemaMatchesRow<Categ>());

}  // namespace lr::model
