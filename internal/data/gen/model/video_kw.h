// The keyword text of each video: name, actors and directors in one narrow row, kept by the
// database itself (triggers on t_video) so that a keyword search never reads the wide video
// rows. Not among the main tables: never listed, backed up or restored; made by the keyword
// index step at start (internal/data/migrate/keyword_index.h).
#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

struct VideoKw {
  static constexpr const char* kTableName = "t_video_kw";
  static constexpr const char* kTableComment = "";

  int64_t id = 0;
  int64_t site_id = 0;
  std::string doc;  // f_name, f_actors and f_directors joined by a line feed
};

template <>
struct Schema<VideoKw> {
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
  static constexpr Member<VideoKw> kMembers[] = {&VideoKw::id, &VideoKw::site_id, &VideoKw::doc};
  static constexpr TableInfo kTable{VideoKw::kTableName, VideoKw::kTableComment, kColumns};
};

static_assert(SchemaMatchesRow<VideoKw>());

}  // namespace lr::model
