#pragma once

#include <cstdint>
#include <string>

#include "internal/model/schema.h"

namespace lr::model {

// One option list (years or languages) of a site.
// clang-format off
#define LR_VIDEO_OPTION_COLUMNS(X)                                                                 \
  X(int64_t, id, ID, "", .not_null = true, .primary_key = true)                                    \
  X(std::string, key, Key, "TEXT", .not_null = true, .indexes = {{"i_uq_option_name", true, 6}})   \
  X(std::string, value, Value, "TEXT")                                                             \
  X(int64_t, site_id, SiteID, "INTEGER", .not_null = true,                                         \
    .indexes = {{"i_uq_option_name", true, 4}})                                                    \
  LR_MODEL_STAMP_COLUMNS(X)                                                                        \
  LR_MODEL_DELETED_AT(X, {"i_uq_option_name", true, 2})
// clang-format on
LR_MODEL_TABLE(VideoOption, "t_video_option", "视频配置表", LR_VIDEO_OPTION_COLUMNS);

}  // namespace lr::model
