#pragma once

#include <cstdint>
#include <string>

#include "internal/model/cover_columns.h"
#include "internal/model/schema.h"

namespace lr::model {

// A video of one site, with its play sources.
// clang-format off
#define LR_VIDEO_COLUMNS(X)                                                                        \
  X(int64_t, id, ID, "", .not_null = true, .primary_key = true,                                    \
    .indexes = {{"i_lr_video_narrow", false, 1}})                                                  \
  X(std::string, name, Name, "TEXT", .not_null = true,                                             \
    .indexes = {{"i_video_name", false, 6}, {"i_lr_video_harvest", false, 6}})                     \
  X(std::string, name_alias, NameAlias, "TEXT")                                                    \
  X(std::string, name_eng, NameEng, "TEXT")                                                        \
  X(int64_t, categ_id, CategID, "INTEGER",                                                         \
    .indexes = {{"i_video_categ", false, 8}, {"i_lr_video_in_categ", false, 7},                    \
                {"i_lr_video_categ_updated", false, 7}, {"i_lr_video_categ_popular", false, 7},    \
                {"i_lr_video_harvest", false, 8}})                                                 \
  X(std::string, categ_name, CategName, "TEXT")                                                    \
  X(int64_t, subcateg_id, SubcategID, "INTEGER",                                                   \
    .indexes = {{"i_video_categ", false, 10}, {"i_lr_video_harvest", false, 10}})                  \
  X(std::string, subcateg_name, SubcategName, "TEXT")                                              \
  X(std::string, introduction, Introduction, "TEXT")                                               \
  LR_COVER_COLUMNS(X)                                                                              \
  X(int32_t, origin, Origin, "INTEGER")                                                            \
  X(int32_t, status, Status, "INTEGER",                                                            \
    .indexes = {{"i_lr_video_created", false, 6}, {"i_lr_video_updated", false, 6},                \
                {"i_lr_video_popular", false, 6}, {"i_lr_video_in_categ", false, 6},               \
                {"i_lr_video_categ_updated", false, 6}, {"i_lr_video_categ_popular", false, 6},    \
                {"i_lr_video_narrow", false, 4}, {"i_lr_video_visible", false, 4}})                \
  X(std::string, area, Area, "TEXT")                                                               \
  X(int64_t, area_id, AreaID, "INTEGER", .indexes = {{"i_video_area", false, 8}})                  \
  X(std::string, year, Year, "TEXT")                                                               \
  X(std::string, lang, Lang, "TEXT")                                                               \
  X(int32_t, publish_status, PublishStatus, "INTEGER")                                             \
  X(std::string, actors, Actors, "TEXT")                                                           \
  X(std::string, directors, Directors, "TEXT")                                                     \
  X(std::string, release_date, ReleaseDate, "TEXT")                                                \
  X(std::string, episode, Episode, "TEXT")                                                         \
  X(std::string, episode_total, EpisodeTotal, "TEXT")                                              \
  X(std::string, duration, Duration, "TEXT")                                                       \
  X(int32_t, score_douban, ScoreDouban, "INTEGER")                                                 \
  X(int32_t, score_imdb, ScoreImdb, "INTEGER")                                                     \
  X(std::string, note, Note, "TEXT")                                                               \
  X(std::string, play_url, PlayURL, "TEXT")                                                        \
  X(std::string, highlight, Highlight, "TEXT")                                                     \
  X(int64_t, price, Price, "INTEGER")                                                              \
  X(int32_t, price_type, PriceType, "INTEGER", .not_null = true)                                   \
  X(int64_t, site_id, SiteID, "INTEGER", .not_null = true,                                         \
    .indexes = {{"i_video_name", false, 4}, {"i_lr_video_harvest", false, 4},                      \
                {"i_video_categ", false, 4}, {"i_video_update", false, 4},                         \
                {"i_video_pop", false, 4}, {"i_video_score", false, 4},                            \
                {"i_lr_video_created", false, 4}, {"i_lr_video_updated", false, 4},                \
                {"i_lr_video_popular", false, 4}, {"i_lr_video_in_categ", false, 4},               \
                {"i_lr_video_categ_updated", false, 4}, {"i_lr_video_categ_popular", false, 4},    \
                {"i_lr_video_narrow", false, 3}, {"i_lr_video_visible", false, 3}})                \
  X(int64_t, popularity, Popularity, "INTEGER",                                                    \
    .indexes = {{"i_video_pop", false, 6}, {"i_lr_video_popular", false, 8},                       \
                {"i_lr_video_categ_popular", false, 8}, {"i_lr_video_narrow", false, 7}})          \
  X(int32_t, score, Score, "INTEGER", .indexes = {{"i_video_score", false, 6}})                    \
  X(std::string, keywords, Keywords, "TEXT")                                                       \
  X(int64_t, created_at, CreatedAt, "", .not_null = true, .auto_time = AutoTime::kCreate,          \
    .indexes = {{"i_lr_video_created", false, 8}, {"i_lr_video_in_categ", false, 8},               \
                {"i_lr_video_narrow", false, 5}})                                                  \
  X(int64_t, updated_at, UpdatedAt, "", .not_null = true,                                          \
    .indexes = {{"i_video_update", false, 6}, {"i_lr_video_updated", false, 8},                    \
                {"i_lr_video_categ_updated", false, 8}, {"i_lr_video_narrow", false, 6}})          \
  LR_MODEL_DELETED_AT(X, {"i_video_name", false, 2}, {"i_lr_video_harvest", false, 2},             \
                      {"i_video_categ", false, 2}, {"i_video_update", false, 2},                   \
                      {"i_video_pop", false, 2}, {"i_video_score", false, 2},                      \
                      {"i_video_area", false, 2}, {"i_lr_video_created", false, 2},                \
                      {"i_lr_video_updated", false, 2}, {"i_lr_video_popular", false, 2},          \
                      {"i_lr_video_in_categ", false, 2}, {"i_lr_video_categ_updated", false, 2},   \
                      {"i_lr_video_categ_popular", false, 2}, {"i_lr_video_narrow", false, 2},     \
                      {"i_lr_video_visible", false, 2})
// clang-format on
LR_MODEL_TABLE(Video, "t_video", "视频表", LR_VIDEO_COLUMNS);

}  // namespace lr::model
