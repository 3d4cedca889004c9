/*
 * Maps t_tag_relation to the TagRelation row and to Schema<TagRelation>, its column list. Each row
 * joins one item, given by module and res_id, to one tag, and stores both names beside the ids so
 * that either side can be listed without a join. Two indexes serve the two directions: from an
 * item to its tags and from a tag to its items.
 */
#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

// The link between an item and a tag.
struct TagRelation {
  static constexpr const char* kTableName = "t_tag_relation";
  static constexpr const char* kTableComment = "标签关联表";

  int64_t id = 0;
  // Needed to read res_id, since the id alone does not say which kind of item it belongs to. It
  // has 32 bits here but 64 in PopDay, where the same pair of fields appears.
  int32_t module = 0;
  int64_t res_id = 0;
  std::string res_name;
  // The column may be NULL, as may f_tag_name, while the item's id and name are required.
  int64_t tag_id = 0;
  std::string tag_name;
  int64_t site_id = 0;
  int64_t created_at = 0;
  int64_t updated_at = 0;
  uint64_t deleted_at = 0;
};

template <>
struct Schema<TagRelation> {
  // Both indexes put f_deleted_at (2) first, then f_res_id (4) or f_tag_id (4). f_module is in
  // neither, so a lookup by item finds the rows for the res_id and must still filter them by
  // module. Neither index is unique, so they do not stop the same item and tag from being linked
  // twice.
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
       .not_null = true},
      {.name = "f_res_id",
       .field = "ResID",
       .json_name = "res_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true,
       .indexes = {{"i_tag_relation_rid", false, 4}}},
      {.name = "f_res_name",
       .field = "ResName",
       .json_name = "res_name",
       .sql_type = "TEXT",
       .type = ValueType::kText,
       .not_null = true},
      {.name = "f_tag_id",
       .field = "TagID",
       .json_name = "tag_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .indexes = {{"i_tag_relation_tid", false, 4}}},
      {.name = "f_tag_name",
       .field = "TagName",
       .json_name = "tag_name",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_site_id",
       .field = "SiteID",
       .json_name = "site_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true},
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
       .indexes = {{"i_tag_relation_tid", false, 2}, {"i_tag_relation_rid", false, 2}}},
  };
  // Ten pointers in the order of kColumns; res_id and tag_id have the same type, so a swap would
  // not show as a type error.
  static constexpr Member<TagRelation> kMembers[] = {
      &TagRelation::id,        &TagRelation::module,     &TagRelation::res_id,
      &TagRelation::res_name,  &TagRelation::tag_id,     &TagRelation::tag_name,
      &TagRelation::site_id,   &TagRelation::created_at, &TagRelation::updated_at,
      &TagRelation::deleted_at};
  static constexpr TableInfo kTable{TagRelation::kTableName, TagRelation::kTableComment, kColumns};
};

static_assert(SchemaMatchesRow<TagRelation>());

}  // namespace lr::model
