#pragma once

#include <cstdint>
#include <string>

#include "internal/model/schema.h"

namespace lr::model {

// A role (a character) of one video.
// clang-format off
#define LR_ROLE_COLUMNS(X)                                                                         \
  X(int64_t, id, ID, "", .not_null = true, .primary_key = true)                                    \
  X(std::string, name, Name, "TEXT", .not_null = true, .indexes = {{"i_role_name", false, 4}})     \
  X(std::string, name_alias, NameAlias, "TEXT")                                                    \
  X(std::string, name_eng, NameEng, "TEXT")                                                        \
  X(int64_t, video_id, VideoID, "INTEGER", .not_null = true,                                       \
    .indexes = {{"i_role_vid", false, 4}, {"i_lr_role_cast", false, 6}})                           \
  X(std::string, video_name, VideoName, "TEXT", .not_null = true)                                  \
  X(int64_t, person_id, PersonID, "INTEGER", .indexes = {{"i_role_pid", false, 4}})                \
  X(std::string, person_name, PersonName, "TEXT")                                                  \
  X(int32_t, status, Status, "INTEGER", .indexes = {{"i_lr_role_cast", false, 5}})                 \
  X(std::string, introduction, Introduction, "TEXT")                                               \
  X(std::string, cover, Cover, "TEXT")                                                             \
  X(int32_t, cover_type, CoverType, "INTEGER")                                                     \
  X(int64_t, site_id, SiteID, "INTEGER", .not_null = true,                                         \
    .indexes = {{"i_role_name", false, 3}, {"i_role_vid", false, 3}, {"i_role_pid", false, 3},     \
                {"i_role_pop", false, 3}, {"i_role_update", false, 3},                             \
                {"i_lr_role_cast", false, 3}})                                                     \
  X(std::string, keywords, Keywords, "TEXT")                                                       \
  X(int64_t, popularity, Popularity, "INTEGER", .indexes = {{"i_role_pop", false, 4}})             \
  X(int64_t, created_at, CreatedAt, "", .not_null = true, .auto_time = AutoTime::kCreate,          \
    .indexes = {{"i_role_update", false, 4}, {"i_lr_role_cast", false, 7}})                        \
  X(int64_t, updated_at, UpdatedAt, "", .not_null = true)                                          \
  LR_MODEL_DELETED_AT(X, {"i_role_name", false, 2}, {"i_role_vid", false, 2},                      \
                      {"i_role_pid", false, 2}, {"i_role_pop", false, 2},                          \
                      {"i_role_update", false, 2}, {"i_lr_role_cast", false, 2})
// clang-format on
LR_MODEL_TABLE(Role, "t_role", "角色表", LR_ROLE_COLUMNS);

}  // namespace lr::model
