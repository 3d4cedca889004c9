#pragma once

#include <cstdint>
#include <string>

#include "internal/model/schema.h"

namespace lr::model {

// One kind of setting, stored as a JSON document.
// clang-format off
#define LR_SYSTEM_CONFIG_COLUMNS(X)                                                                \
  X(int64_t, id, ID, "", .not_null = true, .primary_key = true)                                    \
  X(std::string, name, Name, "TEXT")                                                               \
  X(int32_t, config_type, ConfigType, "INTEGER", .not_null = true)                                 \
  X(std::string, value, Value, "TEXT")                                                             \
  LR_MODEL_STAMP_COLUMNS(X)                                                                        \
  LR_MODEL_DELETED_AT(X)
// clang-format on
LR_MODEL_TABLE(SystemConfig, "t_system_config", "系统配置", LR_SYSTEM_CONFIG_COLUMNS);

}  // namespace lr::model
