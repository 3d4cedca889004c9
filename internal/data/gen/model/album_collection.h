/*
 * Describes t_album_collection, whose rows tie a resource to an album. AlbumCollection holds one
 * row, with the names of the resource and the album stored beside their ids, so both can be shown
 * from this row alone. Schema<AlbumCollection> gives the columns and the matching member pointers
 * in the same order, and kTable bundles the columns with the table's name and comment for generic
 * code.
 */
#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

// One member of an album.
struct AlbumCollection {
  static constexpr const char* kTableName = "t_album_collection";
  // Means "album collection table".
  static constexpr const char* kTableComment = "专辑收藏表";

  int64_t id = 0;
  int64_t res_id = 0;
  // Text of its own, not a reference: nothing in this schema ties it to res_id, so a resource
  // renamed elsewhere does not by itself change this value. The same holds for album_name and
  // album_id.
  std::string res_name;
  int64_t res_order = 0;
  int32_t module = 0;
  int64_t album_id = 0;
  std::string album_name;
  int64_t site_id = 0;
  int64_t created_at = 0;
  int64_t updated_at = 0;
  uint64_t deleted_at = 0;
};

template <>
struct Schema<AlbumCollection> {
  // Three columns share the index i_lr_album_coll_join. By ascending number they run f_album_id
  // (2), f_deleted_at (4), f_res_id (6), which differs from their order in this list, so moving an
  // entry does not change its number.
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
       .indexes = {{"i_lr_album_coll_join", false, 6}}},
      {.name = "f_res_name",
       .field = "ResName",
       .json_name = "res_name",
       .sql_type = "TEXT",
       .type = ValueType::kText,
       .not_null = true},
      {.name = "f_res_order",
       .field = "ResOrder",
       .json_name = "res_order",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64},
      {.name = "f_module",
       .field = "Module",
       .json_name = "module",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32,
       .not_null = true},
      {.name = "f_album_id",
       .field = "AlbumID",
       .json_name = "album_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true,
       .indexes = {{"i_lr_album_coll_join", false, 2}}},
      {.name = "f_album_name",
       .field = "AlbumName",
       .json_name = "album_name",
       .sql_type = "TEXT",
       .type = ValueType::kText,
       .not_null = true},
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
       .indexes = {{"i_lr_album_coll_join", false, 4}}},
  };
  // Several neighbours have the same type: res_id is second and album_id sixth, both int64_t. A
  // comparison of types alone cannot tell them apart if they are swapped, so a new column has to
  // go in at the same place in both lists.
  static constexpr Member<AlbumCollection> kMembers[] = {
      &AlbumCollection::id,         &AlbumCollection::res_id,    &AlbumCollection::res_name,
      &AlbumCollection::res_order,  &AlbumCollection::module,    &AlbumCollection::album_id,
      &AlbumCollection::album_name, &AlbumCollection::site_id,   &AlbumCollection::created_at,
      &AlbumCollection::updated_at, &AlbumCollection::deleted_at};
  static constexpr TableInfo kTable{AlbumCollection::kTableName, AlbumCollection::kTableComment,
                                    kColumns};
};

static_assert(SchemaMatchesRow<AlbumCollection>());

}  // namespace lr::model
