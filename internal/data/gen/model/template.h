/*
 * Describes a t_template row twice, as a plain struct of values and as a compile-time list of its
 * columns, so that code given just the row type can find SQL names, JSON names and value types.
 * Schema<Template> pairs the column descriptions with a parallel list of member pointers, and the
 * assertion at the end checks the schema against the struct. Adding, removing or moving a column
 * means changing the struct, kColumns and kMembers together.
 */
#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

// An app page template designed in the embedded editor.
struct Template {
  static constexpr const char* kTableName = "t_template";
  static constexpr const char* kTableComment = "模板表";

  int64_t id = 0;
  std::string name;
  // Zero is the C++ starting value, not the column default: f_type, f_publish_status and f_status
  // each declare a default of 1, so a fresh Template holds 0 where the column default is 1.
  int32_t type = 0;
  // The column may be NULL, but a plain std::string has no state for NULL apart from empty text.
  // The same goes for the four ids below, publish_time and data, whose columns are nullable too.
  std::string style;
  int64_t video_site_id = 0;
  int64_t article_site_id = 0;
  int64_t picture_site_id = 0;
  int64_t adv_lib_id = 0;
  int64_t create_admin_id = 0;
  int32_t publish_status = 0;
  int64_t publish_time = 0;
  std::string data;
  int32_t status = 0;
  int64_t created_at = 0;
  int64_t updated_at = 0;
  uint64_t deleted_at = 0;
};

template <>
struct Schema<Template> {
  // Designated initializers must follow the order in which Column declares its fields, so a new
  // attribute has to be slotted in at its place. The C++ width comes from type, not sql_type:
  // INTEGER stands beside kInt32, kInt64 and kUint64 here.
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
      {.name = "f_type",
       .field = "Type",
       .json_name = "type",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32,
       .not_null = true,
       .default_value = "1"},
      {.name = "f_style",
       .field = "Style",
       .json_name = "style",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_video_site_id",
       .field = "VideoSiteId",
       .json_name = "video_site_id",
       .sql_type = "BIGINT",
       .type = ValueType::kInt64},
      {.name = "f_article_site_id",
       .field = "ArticleSiteId",
       .json_name = "article_site_id",
       .sql_type = "BIGINT",
       .type = ValueType::kInt64},
      {.name = "f_picture_site_id",
       .field = "PictureSiteId",
       .json_name = "picture_site_id",
       .sql_type = "BIGINT",
       .type = ValueType::kInt64},
      {.name = "f_adv_lib_id",
       .field = "AdvLibId",
       .json_name = "adv_lib_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64},
      {.name = "f_create_admin_id",
       .field = "CreateAdminId",
       .json_name = "create_admin_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64},
      {.name = "f_publish_status",
       .field = "PublishStatus",
       .json_name = "publish_status",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32,
       .not_null = true,
       .default_value = "1"},
      {.name = "f_publish_time",
       .field = "PublishTime",
       .json_name = "publish_time",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64},
      {.name = "f_data",
       .field = "Data",
       .json_name = "data",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_status",
       .field = "Status",
       .json_name = "status",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32,
       .not_null = true,
       .default_value = "1"},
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
  // Position alone ties a pointer to its column: index 4 is f_video_site_id and
  // &Template::video_site_id. That member and the three after it are int64_t, so swapping them
  // would leave the pointer types unchanged.
  static constexpr Member<Template> kMembers[] = {&Template::id,
                                                  &Template::name,
                                                  &Template::type,
                                                  &Template::style,
                                                  &Template::video_site_id,
                                                  &Template::article_site_id,
                                                  &Template::picture_site_id,
                                                  &Template::adv_lib_id,
                                                  &Template::create_admin_id,
                                                  &Template::publish_status,
                                                  &Template::publish_time,
                                                  &Template::data,
                                                  &Template::status,
                                                  &Template::created_at,
                                                  &Template::updated_at,
                                                  &Template::deleted_at};
  // Has to follow kColumns, because a static member's initializer sees only names declared before
  // it.
  static constexpr TableInfo kTable{Template::kTableName, Template::kTableComment, kColumns};
};

// Stands last because it needs both the struct and its specialization to be complete.
static_assert(SchemaMatchesRow<Template>());

}  // namespace lr::model
