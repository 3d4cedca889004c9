#pragma once

#include <cstdint>
#include <string>

#include "internal/model/schema.h"

namespace lr::model {

// One cast member of a video: an actor or a director.
// clang-format off
#define LR_VIDEO_PERSON_COLUMNS(X)                                                                 \
  X(int64_t, id, ID, "", .not_null = true, .primary_key = true)                                    \
  X(int64_t, video_id, VideoID, "INTEGER", .not_null = true,                                       \
    .indexes = {{"i_video_person_vid", false, 6}, {"i_lr_video_person_join", false, 6},            \
                {"i_lr_video_person_cast", false, 2}})                                             \
  X(int64_t, person_id, PersonID, "INTEGER",                                                       \
    .indexes = {{"i_video_person_pid", false, 6}, {"i_lr_video_person_join", false, 2},            \
                {"i_lr_video_person_cast", false, 8}})                                             \
  X(std::string, person_name, PersonName, "Text", .indexes = {{"i_video_person_pname", false, 6}}) \
  X(int32_t, type, Type, "INTEGER", .not_null = true,                                              \
    .indexes = {{"i_video_person_vid", false, 5}})                                                 \
  X(int64_t, site_id, SiteID, "INTEGER", .not_null = true,                                         \
    .indexes = {{"i_video_person_vid", false, 4}, {"i_video_person_pid", false, 4},                \
                {"i_video_person_pname", false, 4}, {"i_lr_video_person_cast", false, 6}})         \
  LR_MODEL_STAMP_COLUMNS(X)                                                                        \
  LR_MODEL_DELETED_AT(X, {"i_video_person_vid", false, 2}, {"i_video_person_pid", false, 2},       \
                      {"i_video_person_pname", false, 2}, {"i_lr_video_person_join", false, 4},    \
                      {"i_lr_video_person_cast", false, 4})
// clang-format on
LR_MODEL_TABLE(VideoPerson, "t_video_person", "视频人物表", LR_VIDEO_PERSON_COLUMNS);

}  // namespace lr::model
