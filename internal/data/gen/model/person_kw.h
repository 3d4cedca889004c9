// The keyword text of each person: name, English name and alias in one narrow row, kept by the
// database itself (triggers on t_person) so that a keyword search never reads the wide person
// rows. Not among the main tables: never listed, backed up or restored; made by the keyword
// index step at start (internal/data/migrate/keyword_index.h).
#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

struct PersonKw {
  static constexpr const char* kTableName = "t_person_kw";
  static constexpr const char* kTableComment = "";

  int64_t id = 0;
  int64_t site_id = 0;
  std::string doc;  // f_name, f_name_eng and f_name_alias joined by a line feed
};

template <>
struct Schema<PersonKw> {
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
  static constexpr Member<PersonKw> kMembers[] = {&PersonKw::id, &PersonKw::site_id,
                                                  &PersonKw::doc};
  static constexpr TableInfo kTable{PersonKw::kTableName, PersonKw::kTableComment, kColumns};
};

static_assert(SchemaMatchesRow<PersonKw>());

}  // namespace lr::model
