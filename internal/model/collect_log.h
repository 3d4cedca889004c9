#pragma once

#include <cstdint>
#include <string>

#include "internal/model/schema.h"

namespace lr::model {

// One harvest run of a collection source.
// clang-format off
#define LR_COLLECT_LOG_COLUMNS(X)                                                                  \
  X(int64_t, id, ID, "", .not_null = true, .primary_key = true)                                    \
  X##_AS(int64_t, collect_id, CollectID, "f_collect_id", "log_id", "", .not_null = true,           \
         .indexes = {{"i_cl_collect_id", false, 0}})                                               \
  X(std::string, resource_name, ResourceName, "")                                                  \
  X(int32_t, resource_type, ResourceType, "INTEGER", .not_null = true)                             \
  X(int32_t, content_type, ContentType, "INTEGER", .not_null = true)                               \
  X(int64_t, site_id, SiteId, "INTEGER")                                                           \
  X(std::string, site_name, SiteName, "")                                                          \
  X(int32_t, success, Success, "")                                                                 \
  X(int32_t, failed, Failed, "")                                                                   \
  X(int64_t, created_at, CreatedAt, "", .not_null = true, .auto_time = AutoTime::kCreate)
// clang-format on
LR_MODEL_TABLE(CollectLog, "t_collect_log", "采集日志表", LR_COLLECT_LOG_COLUMNS);

}  // namespace lr::model
