#pragma once

#include <cstdint>
#include <string>

#include "internal/model/cover_columns.h"
#include "internal/model/schema.h"

namespace lr::model {

// A picture atlas. Its key column declares no type and no NOT NULL.
// clang-format off
#define LR_PICTURE_COLUMNS(X)                                                                      \
  X##_AS(int64_t, id, ID, "f_id", "picture_id", "", .primary_key = true)                           \
  X(std::string, name, Name, "TEXT", .not_null = true, .indexes = {{"i_picture_name", false, 4}})  \
  X(int64_t, categ_id, CategID, "INTEGER", .indexes = {{"i_picture_categ", false, 4}})             \
  X(std::string, categ_name, CategName, "TEXT")                                                    \
  X(int64_t, subcateg_id, SubcategID, "INTEGER", .indexes = {{"i_picture_categ", false, 6}})       \
  X(std::string, subcateg_name, SubcategName, "TEXT")                                              \
  X(int32_t, publish_status, PublishStatus, "INTEGER")                                             \
  X(int64_t, price, Price, "INTEGER")                                                              \
  X(int32_t, price_type, PriceType, "INTEGER", .not_null = true,                                   \
    .indexes = {{"i_lr_picture_free", false, 7}})                                                  \
  X(std::string, author, Author, "TEXT")                                                           \
  X(int32_t, status, Status, "INTEGER",                                                            \
    .indexes = {{"i_lr_picture_created", false, 5}, {"i_lr_picture_updated", false, 5},            \
                {"i_lr_picture_popular", false, 5}, {"i_lr_picture_free", false, 5}})              \
  X(std::string, introduction, Introduction, "TEXT")                                               \
  LR_COVER_COLUMNS(X)                                                                              \
  X(int64_t, chapter_count, ChapterCount, "INTEGER")                                               \
  X(int64_t, picture_count, PictureCount, "INTEGER")                                               \
  X(int64_t, popularity, Popularity, "INTEGER",                                                    \
    .indexes = {{"i_picture_pop", false, 4}, {"i_lr_picture_popular", false, 7}})                  \
  X(int32_t, file_type, FileType, "INTEGER")                                                       \
  X(std::string, keywords, Keywords, "TEXT")                                                       \
  X(int64_t, site_id, SiteID, "INTEGER", .not_null = true,                                         \
    .indexes = {{"i_picture_name", false, 3}, {"i_picture_categ", false, 3},                       \
                {"i_picture_pop", false, 3}, {"i_picture_update", false, 3},                       \
                {"i_lr_picture_created", false, 3}, {"i_lr_picture_updated", false, 3},            \
                {"i_lr_picture_popular", false, 3}, {"i_lr_picture_free", false, 3}})              \
  X(int64_t, created_at, CreatedAt, "", .not_null = true, .auto_time = AutoTime::kCreate,          \
    .indexes = {{"i_lr_picture_created", false, 7}})                                               \
  X(int64_t, updated_at, UpdatedAt, "", .not_null = true,                                          \
    .indexes = {{"i_picture_update", false, 4}, {"i_lr_picture_updated", false, 7},                \
                {"i_lr_picture_free", false, 9}})                                                  \
  LR_MODEL_DELETED_AT(X, {"i_picture_name", false, 2}, {"i_picture_categ", false, 2},              \
                      {"i_picture_pop", false, 2}, {"i_picture_update", false, 2},                 \
                      {"i_lr_picture_created", false, 2}, {"i_lr_picture_updated", false, 2},      \
                      {"i_lr_picture_popular", false, 2}, {"i_lr_picture_free", false, 2})
// clang-format on
LR_MODEL_TABLE(Picture, "t_picture", "图片表", LR_PICTURE_COLUMNS);

}  // namespace lr::model
