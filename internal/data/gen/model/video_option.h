/*
 * Describes the rows of t_video_option, which store settings as key and value pairs for each site.
 * Schema<VideoOption> lists the columns and the member pointers in the same order, and its unique
 * index makes the key work as a name within a site.
 */
#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

// One option list (years or languages) of a site.
struct VideoOption {
  static constexpr const char* kTableName = "t_video_option";
  static constexpr const char* kTableComment = "视频配置表";

  int64_t id = 0;
  std::string key;
  // The column may be NULL, which this plain string cannot tell from empty text; the key, by
  // contrast, is not_null.
  std::string value;
  int64_t site_id = 0;
  int64_t created_at = 0;
  int64_t updated_at = 0;
  uint64_t deleted_at = 0;
};

template <>
struct Schema<VideoOption> {
  // The columns of i_uq_option_name run deleted_at (2), site_id (4), key (6). A second row (0, 3,
  // "k") is refused while the first stands, so changing a site's option means updating its row,
  // not inserting another.
  static constexpr Column kColumns[] = {
      {.name = "f_id",
       .field = "ID",
       .json_name = "id",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .primary_key = true},
      {.name = "f_key",
       .field = "Key",
       .json_name = "key",
       .sql_type = "TEXT",
       .type = ValueType::kText,
       .not_null = true,
       .indexes = {{"i_uq_option_name", true, 6}}},
      {.name = "f_value",
       .field = "Value",
       .json_name = "value",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_site_id",
       .field = "SiteID",
       .json_name = "site_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true,
       .indexes = {{"i_uq_option_name", true, 4}}},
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
       .indexes = {{"i_uq_option_name", true, 2}}},
  };
  // Index 1 is the key and index 2 the value; both are std::string, so their order here must be
  // kept by hand.
  static constexpr Member<VideoOption> kMembers[] = {
      &VideoOption::id,        &VideoOption::key,        &VideoOption::value,
      &VideoOption::site_id,   &VideoOption::created_at, &VideoOption::updated_at,
      &VideoOption::deleted_at};
  static constexpr TableInfo kTable{VideoOption::kTableName, VideoOption::kTableComment, kColumns};
};

static_assert(SchemaMatchesRow<VideoOption>());

}  // namespace lr::model
