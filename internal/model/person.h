#pragma once

#include <cstdint>
#include <string>

#include "internal/model/schema.h"

namespace lr::model {

// A film person of one site.
// clang-format off
#define LR_PERSON_COLUMNS(X)                                                                       \
  X(int64_t, id, ID, "", .not_null = true, .primary_key = true)                                    \
  X(std::string, name, Name, "TEXT", .not_null = true, .indexes = {{"i_person_name", false, 4}})   \
  X(std::string, name_alias, NameAlias, "TEXT")                                                    \
  X(std::string, name_eng, NameEng, "TEXT")                                                        \
  X(int64_t, categ_id, CategID, "INTEGER", .indexes = {{"i_person_categ", false, 4}})              \
  X(std::string, categ_name, CategName, "TEXT")                                                    \
  X(int64_t, area_id, AreaID, "INTEGER", .indexes = {{"i_person_area", false, 6}})                 \
  X(std::string, area_name, AreaName, "TEXT")                                                      \
  X(int32_t, gender, Gender, "INTEGER", .indexes = {{"i_person_name", false, 6}})                  \
  X(std::string, blood_type, BloodType, "TEXT")                                                    \
  X(std::string, constellation, Constellation, "TEXT")                                             \
  X(std::string, height, Height, "TEXT")                                                           \
  X(std::string, weight, Weight, "TEXT")                                                           \
  X(std::string, nationality, Nationality, "TEXT")                                                 \
  X(std::string, ethnic, Ethnic, "TEXT")                                                           \
  X(std::string, birthday, Birthday, "TEXT")                                                       \
  X(std::string, birthplace, Birthplace, "TEXT")                                                   \
  X(std::string, profession, Profession, "TEXT")                                                   \
  X(std::string, brokerage, Brokerage, "TEXT")                                                     \
  X(std::string, weibo, Weibo, "TEXT")                                                             \
  X(std::string, school, School, "TEXT")                                                           \
  X(std::string, main_work, MainWork, "TEXT")                                                      \
  X(std::string, relation, Relation, "TEXT")                                                       \
  X(std::string, introduction, Introduction, "TEXT")                                               \
  X(std::string, cover_vertical, CoverVertical, "TEXT")                                            \
  X(int32_t, cover_vertical_type, CoverVerticalType, "INTEGER")                                    \
  X(std::string, avatar, Avatar, "TEXT")                                                           \
  X(int32_t, avatar_type, AvatarType, "INTEGER")                                                   \
  X(std::string, detail, Detail, "TEXT")                                                           \
  X(std::string, keywords, Keywords, "TEXT")                                                       \
  X(int64_t, popularity, Popularity, "INTEGER", .indexes = {{"i_person_pop", false, 4}})           \
  X(int32_t, status, Status, "INTEGER",                                                            \
    .indexes = {{"i_lr_person_created", false, 5}, {"i_lr_person_updated", false, 5}})             \
  X(int64_t, site_id, SiteID, "INTEGER", .not_null = true,                                         \
    .indexes = {{"i_person_name", false, 3}, {"i_person_categ", false, 3},                         \
                {"i_person_pop", false, 3}, {"i_person_update", false, 3},                         \
                {"i_lr_person_created", false, 3}, {"i_lr_person_updated", false, 3}})             \
  X(int64_t, created_at, CreatedAt, "", .not_null = true, .auto_time = AutoTime::kCreate,          \
    .indexes = {{"i_person_create", false, 4}, {"i_lr_person_created", false, 7}})                 \
  X(int64_t, updated_at, UpdatedAt, "", .not_null = true,                                          \
    .indexes = {{"i_lr_person_updated", false, 7}})                                                \
  LR_MODEL_DELETED_AT(X, {"i_person_name", false, 2}, {"i_person_categ", false, 2},                \
                      {"i_person_pop", false, 2}, {"i_person_create", false, 2},                   \
                      {"i_person_area", false, 2}, {"i_lr_person_created", false, 2},              \
                      {"i_lr_person_updated", false, 2})
// clang-format on
LR_MODEL_TABLE(Person, "t_person", "人物表", LR_PERSON_COLUMNS);

}  // namespace lr::model
