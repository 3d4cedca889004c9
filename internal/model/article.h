#pragma once

#include <cstdint>
#include <string>

#include "internal/model/cover_columns.h"
#include "internal/model/schema.h"

namespace lr::model {

// An article made of numbered text chapters.
// clang-format off
#define LR_ARTICLE_COLUMNS(X)                                                                      \
  X(int64_t, id, ID, "", .not_null = true, .primary_key = true)                                    \
  X(std::string, name, Name, "TEXT", .not_null = true, .indexes = {{"i_article_name", false, 5}})  \
  X(int64_t, categ_id, CategID, "INTEGER", .indexes = {{"i_article_categ", false, 5}})             \
  X(std::string, categ_name, CategName, "TEXT")                                                    \
  X(int64_t, subcateg_id, SubcategID, "INTEGER", .indexes = {{"i_article_categ", false, 6}})       \
  X(std::string, subcateg_name, SubcategName, "TEXT")                                              \
  X(int32_t, publish_status, PublishStatus, "INTEGER")                                             \
  X(int64_t, price, Price, "INTEGER")                                                              \
  X(int32_t, price_type, PriceType, "INTEGER", .not_null = true,                                   \
    .indexes = {{"i_lr_article_free", false, 7}})                                                  \
  X(std::string, author, Author, "TEXT")                                                           \
  X(int32_t, status, Status, "INTEGER",                                                            \
    .indexes = {{"i_article_name", false, 4}, {"i_article_categ", false, 4},                       \
                {"i_lr_article_created", false, 5}, {"i_lr_article_updated", false, 5},            \
                {"i_lr_article_popular", false, 5}, {"i_lr_article_free", false, 5}})              \
  X(std::string, introduction, Introduction, "TEXT")                                               \
  LR_COVER_COLUMNS(X)                                                                              \
  X(int64_t, chapter_count, ChapterCount, "INTEGER")                                               \
  X(int64_t, popularity, Popularity, "INTEGER",                                                    \
    .indexes = {{"i_article_pop", false, 6}, {"i_lr_article_popular", false, 7}})                  \
  X(std::string, keywords, Keywords, "TEXT")                                                       \
  X(int64_t, site_id, SiteID, "INTEGER", .not_null = true,                                         \
    .indexes = {{"i_article_name", false, 3}, {"i_article_categ", false, 3},                       \
                {"i_article_pop", false, 3}, {"i_article_update", false, 3},                       \
                {"i_lr_article_created", false, 3}, {"i_lr_article_updated", false, 3},            \
                {"i_lr_article_popular", false, 3}, {"i_lr_article_free", false, 3}})              \
  X(int64_t, created_at, CreatedAt, "", .not_null = true, .auto_time = AutoTime::kCreate,          \
    .indexes = {{"i_lr_article_created", false, 7}})                                               \
  X(int64_t, updated_at, UpdatedAt, "", .not_null = true,                                          \
    .indexes = {{"i_article_update", false, 6}, {"i_lr_article_updated", false, 7},                \
                {"i_lr_article_free", false, 9}})                                                  \
  LR_MODEL_DELETED_AT(X, {"i_article_name", false, 2}, {"i_article_categ", false, 2},              \
                      {"i_article_pop", false, 2}, {"i_article_update", false, 2},                 \
                      {"i_lr_article_created", false, 2}, {"i_lr_article_updated", false, 2},      \
                      {"i_lr_article_popular", false, 2}, {"i_lr_article_free", false, 2})
// clang-format on
LR_MODEL_TABLE(Article, "t_article", "文章表", LR_ARTICLE_COLUMNS);

}  // namespace lr::model
