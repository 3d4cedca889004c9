#pragma once

#include <cstdint>
#include <string>

#include "internal/model/schema.h"

namespace lr::model {

// An app page template designed in the embedded editor.
// clang-format off
#define LR_TEMPLATE_COLUMNS(X)                                                                     \
  X(int64_t, id, ID, "", .not_null = true, .primary_key = true)                                    \
  X(std::string, name, Name, "TEXT", .not_null = true)                                             \
  X(int32_t, type, Type, "INTEGER", .not_null = true, .default_value = "1")                        \
  X(std::string, style, Style, "TEXT")                                                             \
  X(int64_t, video_site_id, VideoSiteId, "BIGINT")                                                 \
  X(int64_t, article_site_id, ArticleSiteId, "BIGINT")                                             \
  X(int64_t, picture_site_id, PictureSiteId, "BIGINT")                                             \
  X(int64_t, adv_lib_id, AdvLibId, "INTEGER")                                                      \
  X(int64_t, create_admin_id, CreateAdminId, "INTEGER")                                            \
  X(int32_t, publish_status, PublishStatus, "INTEGER", .not_null = true, .default_value = "1")     \
  X(int64_t, publish_time, PublishTime, "INTEGER")                                                 \
  X(std::string, data, Data, "TEXT")                                                               \
  X(int32_t, status, Status, "INTEGER", .not_null = true, .default_value = "1")                    \
  LR_MODEL_STAMP_COLUMNS(X)                                                                        \
  LR_MODEL_DELETED_AT(X)
// clang-format on
LR_MODEL_TABLE(Template, "t_template", "模板表", LR_TEMPLATE_COLUMNS);

}  // namespace lr::model
