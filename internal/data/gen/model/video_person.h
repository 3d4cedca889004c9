/*
 * Describes the t_video_person table twice, as the row struct VideoPerson and as the compile-time
 * column list in Schema<VideoPerson>, and ties the two together through member pointers. Code that
 * works from the schema can walk kColumns and kMembers side by side, without naming a field
 * itself. Struct, columns and members therefore have to change together.
 */
#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

// One cast member of a video: an actor or a director.
struct VideoPerson {
  static constexpr const char* kTableName = "t_video_person";
  static constexpr const char* kTableComment = "视频人物表";

  int64_t id = 0;
  int64_t video_id = 0;
  // The f_person_id and f_person_name columns are the two not marked not_null, while the fields
  // here are plain values with no separate state for NULL.
  int64_t person_id = 0;
  std::string person_name;
  int32_t type = 0;
  int64_t site_id = 0;
  int64_t created_at = 0;
  int64_t updated_at = 0;
  // Unsigned, unlike the other integer fields, to agree with the kUint64 of its column. That
  // column is the one marked soft_delete, and it takes part in all five indexes of the table.
  uint64_t deleted_at = 0;
};

template <>
struct Schema<VideoPerson> {
  // An index name that recurs under several columns ties them into one index: i_video_person_vid
  // appears under f_video_id, f_type, f_site_id and f_deleted_at. Renaming an index means changing
  // each of its entries, or the columns left under the old name form an index of their own.
  static constexpr Column kColumns[] = {
      {.name = "f_id",
       .field = "ID",
       .json_name = "id",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .primary_key = true},
      {.name = "f_video_id",
       .field = "VideoID",
       .json_name = "video_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true,
       .indexes = {{"i_video_person_vid", false, 6},
                   {"i_lr_video_person_join", false, 6},
                   {"i_lr_video_person_cast", false, 2}}},
      {.name = "f_person_id",
       .field = "PersonID",
       .json_name = "person_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .indexes = {{"i_video_person_pid", false, 6},
                   {"i_lr_video_person_join", false, 2},
                   {"i_lr_video_person_cast", false, 8}}},
      {.name = "f_person_name",
       .field = "PersonName",
       .json_name = "person_name",
       .sql_type = "Text",
       .type = ValueType::kText,
       .indexes = {{"i_video_person_pname", false, 6}}},
      {.name = "f_type",
       .field = "Type",
       .json_name = "type",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32,
       .not_null = true,
       .indexes = {{"i_video_person_vid", false, 5}}},
      {.name = "f_site_id",
       .field = "SiteID",
       .json_name = "site_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true,
       .indexes = {{"i_video_person_vid", false, 4},
                   {"i_video_person_pid", false, 4},
                   {"i_video_person_pname", false, 4},
                   {"i_lr_video_person_cast", false, 6}}},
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
       .indexes = {{"i_video_person_vid", false, 2},
                   {"i_video_person_pid", false, 2},
                   {"i_video_person_pname", false, 2},
                   {"i_lr_video_person_join", false, 4},
                   {"i_lr_video_person_cast", false, 4}}},
  };
  // Order matters: each pointer stands at the position of its column in kColumns. Position 3, for
  // example, is f_person_name there and person_name here. A new column needs its pointer inserted
  // at the same place.
  static constexpr Member<VideoPerson> kMembers[] = {
      &VideoPerson::id,          &VideoPerson::video_id,   &VideoPerson::person_id,
      &VideoPerson::person_name, &VideoPerson::type,       &VideoPerson::site_id,
      &VideoPerson::created_at,  &VideoPerson::updated_at, &VideoPerson::deleted_at};
  static constexpr TableInfo kTable{VideoPerson::kTableName, VideoPerson::kTableComment, kColumns};
};

// Turns a mismatch between the description and the struct into a build error, before any row is
// read or written.
static_assert(SchemaMatchesRow<VideoPerson>());

}  // namespace lr::model
