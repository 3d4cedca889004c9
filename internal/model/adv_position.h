#pragma once

#include <cstdint>
#include <string>

#include "internal/model/schema.h"

namespace lr::model {

// One of the fixed places in the app where advertisements show.
// clang-format off
#define LR_ADV_POSITION_COLUMNS(X)                                                                 \
  X(int64_t, id, ID, "", .not_null = true, .primary_key = true)                                    \
  X(std::string, name, Name, "TEXT", .not_null = true)                                             \
  LR_MODEL_STAMP_COLUMNS(X)                                                                        \
  LR_MODEL_DELETED_AT(X)
// clang-format on
LR_MODEL_TABLE(AdvPosition, "t_adv_position", "广告位表", LR_ADV_POSITION_COLUMNS);

}  // namespace lr::model
