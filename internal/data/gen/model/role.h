/*
 * Maps t_role to the Role row and to Schema<Role>, which lists the columns, their indexes and the
 * row field behind each column. A role points at its video and its person by id and also stores
 * both names, so a listing can show them without joining other tables. The secondary indexes share
 * one plan: deletion mark first, site second, then the columns that a given lookup or sort needs.
 * A query gets the full use of them when it fixes both the deletion mark and the site.
 */
#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

// A role (a character) of one video.
struct Role {
  static constexpr const char* kTableName = "t_role";
  static constexpr const char* kTableComment = "角色表";

  int64_t id = 0;
  std::string name;
  std::string name_alias;
  std::string name_eng;
  int64_t video_id = 0;
  // Text stored in the role row itself, next to the id; changing the name in the video's own row
  // leaves this one as it is unless something updates it too.
  std::string video_name;
  // Optional, unlike video_id: the column may be NULL. A fresh row object holds 0 here and an
  // empty person_name.
  int64_t person_id = 0;
  std::string person_name;
  int32_t status = 0;
  std::string introduction;
  std::string cover;
  int32_t cover_type = 0;
  int64_t site_id = 0;
  std::string keywords;
  int64_t popularity = 0;
  int64_t created_at = 0;
  // The column has no auto_time mark, while created_at has one, so code that changes a role should
  // set this value itself. The column is NOT NULL.
  int64_t updated_at = 0;
  uint64_t deleted_at = 0;
};

template <>
struct Schema<Role> {
  // Index ranks are spread over the columns, so an index is read by gathering its name.
  // i_lr_role_cast comes out as f_deleted_at (2), f_site_id (3), f_status (5), f_video_id (6),
  // f_created_at (7): the roles of one video with one status, in order of creation. Ranks need not
  // be consecutive, only ordered. The other five end at rank 4 with the name, video, person,
  // popularity or creation time; i_role_update is the one that ends with f_created_at.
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
       .indexes = {{"i_role_name", false, 4}}},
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
      {.name = "f_video_id",
       .field = "VideoID",
       .json_name = "video_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true,
       .indexes = {{"i_role_vid", false, 4}, {"i_lr_role_cast", false, 6}}},
      {.name = "f_video_name",
       .field = "VideoName",
       .json_name = "video_name",
       .sql_type = "TEXT",
       .type = ValueType::kText,
       .not_null = true},
      {.name = "f_person_id",
       .field = "PersonID",
       .json_name = "person_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .indexes = {{"i_role_pid", false, 4}}},
      {.name = "f_person_name",
       .field = "PersonName",
       .json_name = "person_name",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_status",
       .field = "Status",
       .json_name = "status",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32,
       .indexes = {{"i_lr_role_cast", false, 5}}},
      {.name = "f_introduction",
       .field = "Introduction",
       .json_name = "introduction",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_cover",
       .field = "Cover",
       .json_name = "cover",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_cover_type",
       .field = "CoverType",
       .json_name = "cover_type",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32},
      {.name = "f_site_id",
       .field = "SiteID",
       .json_name = "site_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true,
       .indexes = {{"i_role_name", false, 3},
                   {"i_role_vid", false, 3},
                   {"i_role_pid", false, 3},
                   {"i_role_pop", false, 3},
                   {"i_role_update", false, 3},
                   {"i_lr_role_cast", false, 3}}},
      {.name = "f_keywords",
       .field = "Keywords",
       .json_name = "keywords",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_popularity",
       .field = "Popularity",
       .json_name = "popularity",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .indexes = {{"i_role_pop", false, 4}}},
      {.name = "f_created_at",
       .field = "CreatedAt",
       .json_name = "created_at",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .auto_time = AutoTime::kCreate,
       .indexes = {{"i_role_update", false, 4}, {"i_lr_role_cast", false, 7}}},
      {.name = "f_updated_at",
       .field = "UpdatedAt",
       .json_name = "updated_at",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true},
      {.name = "f_deleted_at",
       .field = "DeletedAt",
       .json_name = "deleted_at",
       .sql_type = "INTEGER",
       .type = ValueType::kUint64,
       .not_null = true,
       .soft_delete = true,
       .indexes = {{"i_role_name", false, 2},
                   {"i_role_vid", false, 2},
                   {"i_role_pid", false, 2},
                   {"i_role_pop", false, 2},
                   {"i_role_update", false, 2},
                   {"i_lr_role_cast", false, 2}}},
  };
  // Eighteen pointers in the order of kColumns. Several neighbours are all strings, such as name,
  // name_alias and name_eng, so a swap among them would still have matching types; compare the
  // order by eye when editing.
  static constexpr Member<Role> kMembers[] = {
      &Role::id,         &Role::name,         &Role::name_alias, &Role::name_eng,
      &Role::video_id,   &Role::video_name,   &Role::person_id,  &Role::person_name,
      &Role::status,     &Role::introduction, &Role::cover,      &Role::cover_type,
      &Role::site_id,    &Role::keywords,     &Role::popularity, &Role::created_at,
      &Role::updated_at, &Role::deleted_at};
  // Has to come after kColumns, because a static constexpr member's initializer can only use
  // members declared before it.
  static constexpr TableInfo kTable{Role::kTableName, Role::kTableComment, kColumns};
};

static_assert(SchemaMatchesRow<Role>());

}  // namespace lr::model
