// The keyword text of each atlas: its name in one narrow row, kept by the
// database itself (triggers on t_picture) so that a keyword search never reads the wide atlas
// rows. Not among the main tables: never listed, backed up or restored; made by the keyword
// index step at start (internal/data/migrate/keyword_index.h).
#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

struct PictureKw {
  static constexpr const char* kTableName = "t_picture_kw";
  static constexpr const char* kTableComment = "";

  int64_t id = 0;
  int64_t site_id = 0;
  std::string doc;  // f_name
};

template <>
struct Schema<PictureKw> {
  static constexpr Column kColumns[] = {
      {.name = "f_id",
       .field = "ID",
       .json_name = "id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true,
       .primary_key = true},
      {.name = "f_site_id",
       .field = "SiteID",
       .json_name = "site_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true},
      {.name = "f_doc",
       .field = "Doc",
       .json_name = "doc",
       .sql_type = "TEXT",
       .type = ValueType::kText,
       .not_null = true},
  };
  static constexpr Member<PictureKw> kMembers[] = {&PictureKw::id, &PictureKw::site_id,
                                                   &PictureKw::doc};
  static constexpr TableInfo kTable{PictureKw::kTableName, PictureKw::kTableComment, kColumns};
};

static_assert(SchemaMatchesRow<PictureKw>());

}  // namespace lr::model
