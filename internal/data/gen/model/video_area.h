/*
 * Describes the rows of t_video_area, a list of named areas kept separately for each site. The
 * struct holds the values, and Schema<VideoArea> gives the columns and member pointers in one
 * shared order, with a unique index guarding the name.
 */
#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

// An area that videos and persons of a site can carry.
struct VideoArea {
  static constexpr const char* kTableName = "t_video_area";
  static constexpr const char* kTableComment = "地区表";

  int64_t id = 0;
  std::string name;
  // A plain number with no uniqueness rule, so areas may share a value, and a sort that must be
  // stable needs a second key such as id.
  int64_t order = 0;
  int64_t site_id = 0;
  int64_t created_at = 0;
  int64_t updated_at = 0;
  uint64_t deleted_at = 0;
};

template <>
struct Schema<VideoArea> {
  // The columns of i_uq_area_name run deleted_at (2), site_id (4), name (6). With deleted_at 0,
  // site 3 can have "X" once, while site 5 can have its own "X"; a row with a different deleted_at
  // does not clash either.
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
       .not_null = true,
       .indexes = {{"i_uq_area_name", true, 6}}},
      {.name = "f_order",
       .field = "Order",
       .json_name = "order",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true},
      {.name = "f_site_id",
       .field = "SiteID",
       .json_name = "site_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true,
       .indexes = {{"i_uq_area_name", true, 4}}},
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
       .indexes = {{"i_uq_area_name", true, 2}}},
  };
  static constexpr Member<VideoArea> kMembers[] = {
      &VideoArea::id,         &VideoArea::name,       &VideoArea::order,     &VideoArea::site_id,
      &VideoArea::created_at, &VideoArea::updated_at, &VideoArea::deleted_at};
  static constexpr TableInfo kTable{VideoArea::kTableName, VideoArea::kTableComment, kColumns};
};

static_assert(SchemaMatchesRow<VideoArea>());

}  // namespace lr::model
