/*
 * Describes the rows of t_video: the struct holds one video's values, and Schema<Video> gives each
 * column's names, value type, null rule and indexes at compile time. Category, subcategory and
 * area are kept both as ids and as text in the row, so a listing can show them without a join, at
 * the price of keeping each pair in step. The indexes are built for lists of undeleted videos,
 * mostly within one site. A new column needs a struct member, a kColumns entry and a kMembers
 * entry, the last two at the same position.
 */
#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

// A video of one site, with its play sources.
struct Video {
  static constexpr const char* kTableName = "t_video";
  static constexpr const char* kTableComment = "视频表";

  int64_t id = 0;
  // By the description of VideoKw, the keyword row is made from f_name, f_actors and f_directors,
  // so renaming one of these three columns or changing its meaning also touches the keyword
  // search.
  std::string name;
  std::string name_alias;
  std::string name_eng;
  // Nullable in the table, as is subcateg_id, while the struct starts both at 0. The struct
  // therefore cannot tell a missing category from an id of 0.
  int64_t categ_id = 0;
  // The text is a stored value, not looked up through categ_id. Renaming a category leaves older
  // video rows with the former text until they are written again.
  std::string categ_name;
  int64_t subcateg_id = 0;
  std::string subcateg_name;
  std::string introduction;
  std::string cover_vertical;
  // Belongs to cover_vertical just above, as cover_horizontal_type belongs to cover_horizontal;
  // replacing a cover means setting both members of its pair.
  int32_t cover_vertical_type = 0;
  std::string cover_horizontal;
  int32_t cover_horizontal_type = 0;
  int32_t origin = 0;
  int32_t status = 0;
  std::string area;
  // Filtering by area can use i_video_area through this id; the text in area has no index.
  int64_t area_id = 0;
  // Text, not a number, so SQL compares it character by character. Four-digit years still sort
  // correctly: "1999" comes before "2005".
  std::string year;
  std::string lang;
  int32_t publish_status = 0;
  std::string actors;
  std::string directors;
  std::string release_date;
  // Text as well, and here the difference from a number shows: "10" sorts before "9". Convert
  // before comparing or ordering episode counts; episode_total and duration are text too.
  std::string episode;
  std::string episode_total;
  std::string duration;
  // An integer, like score_imdb and score, so a fractional rating cannot be stored without first
  // being scaled.
  int32_t score_douban = 0;
  int32_t score_imdb = 0;
  std::string note;
  std::string play_url;
  std::string highlight;
  // The column is nullable but f_price_type is not, so a row can lack a price yet must have a
  // price type.
  int64_t price = 0;
  int32_t price_type = 0;
  // Second column of five of the six indexes, right after deleted_at. A query that leaves out the
  // site loses the use of the columns behind it in those indexes, such as the name or the
  // popularity, for seeking and ordering.
  int64_t site_id = 0;
  int64_t popularity = 0;
  int32_t score = 0;
  std::string keywords;
  int64_t created_at = 0;
  int64_t updated_at = 0;
  // Unsigned, unlike created_at and updated_at, to agree with kUint64 on f_deleted_at, the column
  // marked soft_delete. A fresh Video starts at 0.
  uint64_t deleted_at = 0;
};

// An explicit specialization has to be declared before anything uses Schema<Video>, which is why
// it sits right beside the struct in the same header.
template <>
struct Schema<Video> {
  // The numbers order the columns inside each index, and gaps between them do no harm.
  // i_video_name, i_video_update, i_video_pop and i_video_score each run deleted_at (2), site_id
  // (4), then their own column (6). i_video_categ runs deleted_at (2), site_id (4), categ_id (8),
  // subcateg_id (10), so a subcategory filter seeks best when the category is given too.
  // i_video_area holds just deleted_at (2) and area_id (8). None is unique, so two videos of a
  // site may share a name. Of the times, f_created_at alone carries an auto_time mark.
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
       .indexes = {{"i_video_name", false, 6}}},
      {.name = "f_name_alias",
       .field = "NameAlias",
       .json_name = "name_alias",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_name_eng",
       .field = "NameEng",
       .json_name = "name_eng",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_categ_id",
       .field = "CategID",
       .json_name = "categ_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .indexes = {{"i_video_categ", false, 8}}},
      {.name = "f_categ_name",
       .field = "CategName",
       .json_name = "categ_name",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_subcateg_id",
       .field = "SubcategID",
       .json_name = "subcateg_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .indexes = {{"i_video_categ", false, 10}}},
      {.name = "f_subcateg_name",
       .field = "SubcategName",
       .json_name = "subcateg_name",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_introduction",
       .field = "Introduction",
       .json_name = "introduction",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_cover_vertical",
       .field = "CoverVertical",
       .json_name = "cover_vertical",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_cover_vertical_type",
       .field = "CoverVerticalType",
       .json_name = "cover_vertical_type",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32},
      {.name = "f_cover_horizontal",
       .field = "CoverHorizontal",
       .json_name = "cover_horizontal",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_cover_horizontal_type",
       .field = "CoverHorizontalType",
       .json_name = "cover_horizontal_type",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32},
      {.name = "f_origin",
       .field = "Origin",
       .json_name = "origin",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32},
      {.name = "f_status",
       .field = "Status",
       .json_name = "status",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32},
      {.name = "f_area",
       .field = "Area",
       .json_name = "area",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_area_id",
       .field = "AreaID",
       .json_name = "area_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .indexes = {{"i_video_area", false, 8}}},
      {.name = "f_year",
       .field = "Year",
       .json_name = "year",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_lang",
       .field = "Lang",
       .json_name = "lang",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_publish_status",
       .field = "PublishStatus",
       .json_name = "publish_status",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32},
      {.name = "f_actors",
       .field = "Actors",
       .json_name = "actors",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_directors",
       .field = "Directors",
       .json_name = "directors",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_release_date",
       .field = "ReleaseDate",
       .json_name = "release_date",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_episode",
       .field = "Episode",
       .json_name = "episode",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_episode_total",
       .field = "EpisodeTotal",
       .json_name = "episode_total",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_duration",
       .field = "Duration",
       .json_name = "duration",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_score_douban",
       .field = "ScoreDouban",
       .json_name = "score_douban",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32},
      {.name = "f_score_imdb",
       .field = "ScoreImdb",
       .json_name = "score_imdb",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32},
      {.name = "f_note",
       .field = "Note",
       .json_name = "note",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_play_url",
       .field = "PlayURL",
       .json_name = "play_url",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_highlight",
       .field = "Highlight",
       .json_name = "highlight",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_price",
       .field = "Price",
       .json_name = "price",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64},
      {.name = "f_price_type",
       .field = "PriceType",
       .json_name = "price_type",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32,
       .not_null = true},
      {.name = "f_site_id",
       .field = "SiteID",
       .json_name = "site_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true,
       .indexes = {{"i_video_name", false, 4},
                   {"i_video_categ", false, 4},
                   {"i_video_update", false, 4},
                   {"i_video_pop", false, 4},
                   {"i_video_score", false, 4}}},
      {.name = "f_popularity",
       .field = "Popularity",
       .json_name = "popularity",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .indexes = {{"i_video_pop", false, 6}}},
      {.name = "f_score",
       .field = "Score",
       .json_name = "score",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32,
       .indexes = {{"i_video_score", false, 6}}},
      {.name = "f_keywords",
       .field = "Keywords",
       .json_name = "keywords",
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
       .indexes = {{"i_video_update", false, 6}}},
      {.name = "f_deleted_at",
       .field = "DeletedAt",
       .json_name = "deleted_at",
       .sql_type = "INTEGER",
       .type = ValueType::kUint64,
       .not_null = true,
       .soft_delete = true,
       .indexes = {{"i_video_name", false, 2},
                   {"i_video_categ", false, 2},
                   {"i_video_update", false, 2},
                   {"i_video_pop", false, 2},
                   {"i_video_score", false, 2},
                   {"i_video_area", false, 2}}},
  };
  // Follows kColumns entry by entry: index 0 is f_id, index 4 is f_categ_id and index 39 is
  // f_deleted_at. Long runs share one type, for example the text members from actors to duration,
  // so a swap inside such a run leaves the pointer types as they were and has to be caught by
  // reading the two lists side by side.
  static constexpr Member<Video> kMembers[] = {&Video::id,
                                               &Video::name,
                                               &Video::name_alias,
                                               &Video::name_eng,
                                               &Video::categ_id,
                                               &Video::categ_name,
                                               &Video::subcateg_id,
                                               &Video::subcateg_name,
                                               &Video::introduction,
                                               &Video::cover_vertical,
                                               &Video::cover_vertical_type,
                                               &Video::cover_horizontal,
                                               &Video::cover_horizontal_type,
                                               &Video::origin,
                                               &Video::status,
                                               &Video::area,
                                               &Video::area_id,
                                               &Video::year,
                                               &Video::lang,
                                               &Video::publish_status,
                                               &Video::actors,
                                               &Video::directors,
                                               &Video::release_date,
                                               &Video::episode,
                                               &Video::episode_total,
                                               &Video::duration,
                                               &Video::score_douban,
                                               &Video::score_imdb,
                                               &Video::note,
                                               &Video::play_url,
                                               &Video::highlight,
                                               &Video::price,
                                               &Video::price_type,
                                               &Video::site_id,
                                               &Video::popularity,
                                               &Video::score,
                                               &Video::keywords,
                                               &Video::created_at,
                                               &Video::updated_at,
                                               &Video::deleted_at};
  // Carries the table name, comment and columns but not kMembers, so code that needs to reach
  // values in a row must go to Schema<Video> itself.
  static constexpr TableInfo kTable{Video::kTableName, Video::kTableComment, kColumns};
};

// Evaluated while compiling, so a schema that fails the check stops the build instead of
// misreading rows at run time.
static_assert(SchemaMatchesRow<Video>());

}  // namespace lr::model
