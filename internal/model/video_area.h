#pragma once

#include <cstdint>
#include <string>

#include "internal/model/schema.h"

namespace lr::model {

// An area that videos and persons of a site can carry.
// clang-format off
#define LR_VIDEO_AREA_COLUMNS(X)                                                                   \
  X(int64_t, id, ID, "", .not_null = true, .primary_key = true)                                    \
  X(std::string, name, Name, "TEXT", .not_null = true, .indexes = {{"i_uq_area_name", true, 6}})   \
  X(int64_t, order, Order, "INTEGER", .not_null = true)                                            \
  X(int64_t, site_id, SiteID, "INTEGER", .not_null = true,                                         \
    .indexes = {{"i_uq_area_name", true, 4}})                                                      \
  LR_MODEL_STAMP_COLUMNS(X)                                                                        \
  LR_MODEL_DELETED_AT(X, {"i_uq_area_name", true, 2})
// clang-format on
LR_MODEL_TABLE(VideoArea, "t_video_area", "地区表", LR_VIDEO_AREA_COLUMNS);

}  // namespace lr::model
