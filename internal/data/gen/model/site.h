/*
 * Maps t_site to the Site row and to Schema<Site>, its compile-time column list. Other tables,
 * such as t_role and t_tag_relation, carry a site id to say which site a row belongs to. The
 * schema also sets a rule on the data: a unique index over the deletion mark and the site name
 * limits which names can be stored together. The row keeps the creating user's id and name side by
 * side, so both can be shown without another lookup.
 */
#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

// A site, the top-level partition of the catalogue.
struct Site {
  static constexpr const char* kTableName = "t_site";
  static constexpr const char* kTableComment = "站点表";

  int64_t id = 0;
  std::string site_name;
  int32_t type = 0;
  int32_t status = 0;
  std::string introduction;
  // 64 bits wide here, while PlayLine's order has 32; code that handles both should not narrow
  // this one. The column is f_order, whose prefix keeps it clear of the SQL keyword ORDER.
  int64_t order = 0;
  int64_t created_user_id = 0;
  std::string created_user_name;
  std::string icon;
  int32_t icon_type = 0;
  int64_t created_at = 0;
  int64_t updated_at = 0;
  // Part of the unique key as well as the soft deletion mark, so changing it can succeed or fail
  // depending on the other rows with the same name.
  uint64_t deleted_at = 0;
};

template <>
struct Schema<Site> {
  // i_uq_site_name is unique over f_deleted_at (2) and f_site_name (4) together. Two rows named
  // "A" with the mark 0 collide, while "A" with 0 and "A" with 5 can both exist, so a deleted site
  // need not block its name. Both columns are NOT NULL, which matters because many engines let
  // rows with NULL in a unique key repeat. Both entries must keep the same index name and the true
  // flag to form this one key.
  static constexpr Column kColumns[] = {
      {.name = "f_id",
       .field = "ID",
       .json_name = "id",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .primary_key = true},
      {.name = "f_site_name",
       .field = "SiteName",
       .json_name = "site_name",
       .sql_type = "TEXT",
       .type = ValueType::kText,
       .not_null = true,
       .indexes = {{"i_uq_site_name", true, 4}}},
      {.name = "f_type",
       .field = "Type",
       .json_name = "type",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32,
       .not_null = true},
      {.name = "f_status",
       .field = "Status",
       .json_name = "status",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32},
      {.name = "f_introduction",
       .field = "Introduction",
       .json_name = "introduction",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_order",
       .field = "Order",
       .json_name = "order",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true},
      {.name = "f_created_user_id",
       .field = "CreatedUserID",
       .json_name = "created_user_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true},
      {.name = "f_created_user_name",
       .field = "CreatedUserName",
       .json_name = "created_user_name",
       .sql_type = "TEXT",
       .type = ValueType::kText,
       .not_null = true},
      {.name = "f_icon",
       .field = "Icon",
       .json_name = "icon",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_icon_type",
       .field = "IconType",
       .json_name = "icon_type",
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
       .indexes = {{"i_uq_site_name", true, 2}}},
  };
  // Same order as kColumns, thirteen each; icon and icon_type stay next to each other in both.
  static constexpr Member<Site> kMembers[] = {&Site::id,
                                              &Site::site_name,
                                              &Site::type,
                                              &Site::status,
                                              &Site::introduction,
                                              &Site::order,
                                              &Site::created_user_id,
                                              &Site::created_user_name,
                                              &Site::icon,
                                              &Site::icon_type,
                                              &Site::created_at,
                                              &Site::updated_at,
                                              &Site::deleted_at};
  static constexpr TableInfo kTable{Site::kTableName, Site::kTableComment, kColumns};
};

// Breaks the build, rather than a query at run time, when SchemaMatchesRow finds that the columns
// and the row disagree.
static_assert(SchemaMatchesRow<Site>());

}  // namespace lr::model
