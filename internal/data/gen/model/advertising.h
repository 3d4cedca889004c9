/*
 * Pairs the row struct of an advertisement with its compile-time schema; kColumns and kMembers
 * list the same fifteen columns in the same order. domainReplaceRepo reads and rewrites rows of
 * this table by way of image_type and image. Rows are soft-deleted through deleted_at, and the
 * creation and update times are auto_time columns.
 */
#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

// One advertisement of a library.
struct Advertising {
  static constexpr const char* kTableName = "t_advertising";
  static constexpr const char* kTableComment = "广告表";

  int64_t id = 0;
  int32_t type = 0;
  // The column is called f_order; a bare order would collide with the SQL keyword.
  int32_t order = 0;
  std::string name;
  int64_t library_id = 0;
  // The cover search of domainReplaceRepo takes only rows with 2 here; rows with another value are
  // passed over whatever image holds.
  int32_t image_type = 0;
  // The one column that ReplaceAdvertisingCover writes.
  std::string image;
  std::string world_style;
  std::string show_position;
  int32_t show_time = 0;
  std::string jump_addr;
  int32_t status = 0;
  int64_t created_at = 0;
  // Marked AutoTime::kUpdate in the schema; the address rewrite omits it explicitly, so that write
  // leaves the stored time alone.
  int64_t updated_at = 0;
  uint64_t deleted_at = 0;
};

template <>
struct Schema<Advertising> {
  // The columns from f_library_id to f_status are not marked not_null, while the struct holds them
  // as plain values starting at 0 or empty, so the struct itself cannot tell null from those.
  // f_name and f_library_id each have an index of their own.
  static constexpr Column kColumns[] = {
      {.name = "f_id",
       .field = "ID",
       .json_name = "id",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .primary_key = true},
      {.name = "f_type",
       .field = "Type",
       .json_name = "type",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32,
       .not_null = true},
      {.name = "f_order",
       .field = "Order",
       .json_name = "order",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32,
       .not_null = true},
      {.name = "f_name",
       .field = "Name",
       .json_name = "name",
       .sql_type = "TEXT",
       .type = ValueType::kText,
       .not_null = true,
       .indexes = {{"i_adv_name", false, 0}}},
      {.name = "f_library_id",
       .field = "LibraryID",
       .json_name = "library_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .indexes = {{"i_advlib_lbid", false, 0}}},
      {.name = "f_image_type",
       .field = "ImageType",
       .json_name = "image_type",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32},
      {.name = "f_image",
       .field = "Image",
       .json_name = "image",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_world_style",
       .field = "WorldStyle",
       .json_name = "world_style",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_show_position",
       .field = "ShowPosition",
       .json_name = "show_position",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_show_time",
       .field = "ShowTime",
       .json_name = "show_time",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32},
      {.name = "f_jump_addr",
       .field = "JumpAddr",
       .json_name = "jump_addr",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_status",
       .field = "Status",
       .json_name = "status",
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
       .soft_delete = true},
  };
  // Neighbours of one type, such as type and order, are told apart only by their place here:
  // swapping the two pointers would still be well typed but would exchange the values of the two
  // columns.
  static constexpr Member<Advertising> kMembers[] = {
      &Advertising::id,         &Advertising::type,        &Advertising::order,
      &Advertising::name,       &Advertising::library_id,  &Advertising::image_type,
      &Advertising::image,      &Advertising::world_style, &Advertising::show_position,
      &Advertising::show_time,  &Advertising::jump_addr,   &Advertising::status,
      &Advertising::created_at, &Advertising::updated_at,  &Advertising::deleted_at};
  static constexpr TableInfo kTable{Advertising::kTableName, Advertising::kTableComment, kColumns};
};

// Checked wherever the header is included, so an edit that breaks the match fails at compile time.
static_assert(SchemaMatchesRow<Advertising>());

}  // namespace lr::model
