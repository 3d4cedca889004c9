#pragma once

#include <cstdint>
#include <string>

#include "internal/model/harvest_hold.h"
#include "internal/model/schema.h"

namespace lr::model {

// A collection source: a seed site or outside address that films are harvested from.
// clang-format off
#define LR_COLLECT_COLUMNS(X)                                                                      \
  X(int64_t, id, ID, "", .not_null = true, .primary_key = true)                                    \
  X(std::string, name, Name, "TEXT", .not_null = true)                                             \
  X(int32_t, resource_type, ResourceType, "INTEGER", .not_null = true)                             \
  X(std::string, video_resource_type, VideoResourceType, "TEXT")                                   \
  X(int32_t, content_type, ContentType, "INTEGER", .not_null = true)                               \
  X(std::string, collect_addr, CollectAddr, "INTEGER", .not_null = true)                           \
  X(std::string, seed_key, SeedKey, "TEXT")                                                        \
  X(std::string, other_param, OtherParam, "TEXT")                                                  \
  X(int32_t, data_handing, DataHanding, "INTEGER", .not_null = true)                               \
  X(int32_t, interface_type, InterfaceType, "INTEGER", .default_value = "2")                       \
  X(int64_t, site_id, SiteID, "INTEGER", .not_null = true)                                         \
  X(std::string, site_name, SiteName, "TEXTe")                                                     \
  X(int32_t, status, Status, "INTEGER", .not_null = true)                                          \
  X(int32_t, order, Order, "INTEGER", .not_null = true)                                            \
  X(std::string, category_bind, CategoryBind, "TEXT")                                              \
  X(int64_t, collect_time, CollectTime, "INTEGER")                                                 \
  X(std::string, res_description, ResDescription, "TEXT")                                          \
  LR_HARVEST_HOLD_COLUMNS(X)                                                                       \
  LR_MODEL_STAMP_COLUMNS(X)                                                                        \
  LR_MODEL_DELETED_AT(X)
// clang-format on
LR_MODEL_TABLE(Collect, "t_collect", "采集表", LR_COLLECT_COLUMNS);

}  // namespace lr::model
