#pragma once

#include <cstdint>
#include <string>

#include "internal/model/schema.h"

namespace lr::model {

// A site, the top-level partition of the catalogue.
// clang-format off
#define LR_SITE_COLUMNS(X)                                                                         \
  X(int64_t, id, ID, "", .not_null = true, .primary_key = true)                                    \
  X(std::string, site_name, SiteName, "TEXT", .not_null = true,                                    \
    .indexes = {{"i_uq_site_name", true, 4}})                                                      \
  X(int32_t, type, Type, "INTEGER", .not_null = true)                                              \
  X(int32_t, status, Status, "INTEGER")                                                            \
  X(std::string, introduction, Introduction, "TEXT")                                               \
  X(int64_t, order, Order, "INTEGER", .not_null = true)                                            \
  X(int64_t, created_user_id, CreatedUserID, "INTEGER", .not_null = true)                          \
  X(std::string, created_user_name, CreatedUserName, "TEXT", .not_null = true)                     \
  X(std::string, icon, Icon, "TEXT")                                                               \
  X(int32_t, icon_type, IconType, "INTEGER")                                                       \
  LR_MODEL_STAMP_COLUMNS(X)                                                                        \
  LR_MODEL_DELETED_AT(X, {"i_uq_site_name", true, 2})
// clang-format on
LR_MODEL_TABLE(Site, "t_site", "站点表", LR_SITE_COLUMNS);

}  // namespace lr::model
