/*
 * Describes t_picture_chapter in two halves: the plain row PictureChapter that code fills and
 * reads, and Schema<PictureChapter>, the compile-time list of its columns. The halves meet by
 * position, since kColumns and kMembers run in the same order. The static_assert at the end checks
 * the pair whenever the header is compiled, so a new column has to be added to the row and to both
 * arrays.
 */
#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

// One chapter of an atlas: its image addresses joined by "\n".
struct PictureChapter {
  static constexpr const char* kTableName = "t_picture_chapter";
  static constexpr const char* kTableComment = "图片章节表";

  int64_t id = 0;
  int64_t picture_id = 0;
  int64_t number = 0;
  std::string name;
  std::string url;
  int64_t created_at = 0;
  int64_t updated_at = 0;
  uint64_t deleted_at = 0;
};

template <>
struct Schema<PictureChapter> {
  // The last number of an index entry ranks the column within that index, whatever its place in
  // this array. i_lr_picture_chapter_num thus runs f_picture_id (2), f_deleted_at (4), f_number
  // (6), which suits reading one atlas's chapters in number order. Neither index is unique, so two
  // chapters of an atlas may carry the same number.
  static constexpr Column kColumns[] = {
      {.name = "f_id",
       .field = "ID",
       .json_name = "id",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .primary_key = true},
      {.name = "f_picture_id",
       .field = "PictureID",
       .json_name = "picture_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true,
       .indexes = {{"i_picture_chapter_id", false, 4}, {"i_lr_picture_chapter_num", false, 2}}},
      {.name = "f_number",
       .field = "Number",
       .json_name = "number",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true,
       .indexes = {{"i_lr_picture_chapter_num", false, 6}}},
      {.name = "f_name",
       .field = "Name",
       .json_name = "name",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_url",
       .field = "URL",
       .json_name = "url",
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
       .field = "DeletedAt",
       .json_name = "deleted_at",
       .sql_type = "INTEGER",
       .type = ValueType::kUint64,
       .not_null = true,
       .soft_delete = true,
       .indexes = {{"i_picture_chapter_id", false, 2}, {"i_lr_picture_chapter_num", false, 4}}},
  };
  // Entry n belongs to column n of kColumns; swapping two fields of the same type here would cross
  // their values.
  static constexpr Member<PictureChapter> kMembers[] = {
      &PictureChapter::id,         &PictureChapter::picture_id, &PictureChapter::number,
      &PictureChapter::name,       &PictureChapter::url,        &PictureChapter::created_at,
      &PictureChapter::updated_at, &PictureChapter::deleted_at};
  static constexpr TableInfo kTable{PictureChapter::kTableName, PictureChapter::kTableComment,
                                    kColumns};
};

static_assert(SchemaMatchesRow<PictureChapter>());

}  // namespace lr::model
