/*
 * Lays out a t_keyword row, which links a keyword to an item by module and res_id within a site,
 * and gives generic code the column descriptions and member pointers to read or write it. The two
 * lists run in the same order, so position 4 is the keyword in both. Each column is not_null, so a
 * row has no optional part.
 */
#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

// One keyword of an item.
struct Keyword {
  static constexpr const char* kTableName = "t_keyword";
  // Chinese for "keyword table".
  static constexpr const char* kTableComment = "关键词表";

  int64_t id = 0;
  // A 32-bit value here.
  int32_t module = 0;
  int64_t res_id = 0;
  // Stored beside res_id, so a change of the item's name reaches this row only if it is written
  // here too.
  std::string res_name;
  // An empty string is not NULL in standard SQL, so not_null alone does not keep out a blank
  // keyword.
  std::string keyword;
  int64_t site_id = 0;
  int64_t created_at = 0;
  int64_t updated_at = 0;
  uint64_t deleted_at = 0;
};

template <>
struct Schema<Keyword> {
  // Four columns share the index i_keyword_keyword: f_deleted_at, f_site_id, f_module and
  // f_keyword, numbered 2, 4, 6 and 8. The numbers differ from the listing order, so moving an
  // entry does not change them.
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
       .indexes = {{"i_keyword_keyword", false, 6}}},
      {.name = "f_res_id",
       .field = "ResID",
       .json_name = "res_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true},
      {.name = "f_res_name",
       .field = "ResName",
       .json_name = "res_name",
       .sql_type = "TEXT",
       .type = ValueType::kText,
       .not_null = true},
      {.name = "f_keyword",
       .field = "Keyword",
       .json_name = "keyword",
       .sql_type = "TEXT",
       .type = ValueType::kText,
       .not_null = true,
       .indexes = {{"i_keyword_keyword", false, 8}}},
      {.name = "f_site_id",
       .field = "SiteID",
       .json_name = "site_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true,
       .indexes = {{"i_keyword_keyword", false, 4}}},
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
       .indexes = {{"i_keyword_keyword", false, 2}}},
  };
  // Read across, not down: position 1 is module and position 3 is res_name.
  static constexpr Member<Keyword> kMembers[] = {
      &Keyword::id,         &Keyword::module,     &Keyword::res_id,
      &Keyword::res_name,   &Keyword::keyword,    &Keyword::site_id,
      &Keyword::created_at, &Keyword::updated_at, &Keyword::deleted_at};
  static constexpr TableInfo kTable{Keyword::kTableName, Keyword::kTableComment, kColumns};
};

static_assert(SchemaMatchesRow<Keyword>());

}  // namespace lr::model
