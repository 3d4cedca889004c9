#pragma once

#include <cstdint>
#include <string>

#include "internal/model/schema.h"

namespace lr::model {

// The link from an advertisement to a position.
// clang-format off
#define LR_ADV_POSITION_BIND_COLUMNS(X)                                                            \
  X(int64_t, id, ID, "", .not_null = true, .primary_key = true)                                    \
  X(int64_t, position_id, PositionId, "INTEGER", .not_null = true,                                 \
    .indexes = {{"i_adv_p_bind", true, 0}})                                                        \
  X(int64_t, adv_id, AdvId, "INTEGER", .not_null = true, .indexes = {{"i_adv_p_bind", true, 0}})   \
  X(int32_t, adv_type, AdvType, "INTEGER", .not_null = true,                                       \
    .indexes = {{"i_adv_p_bind", true, 0}})                                                        \
  X(int64_t, created_at, CreatedAt, "", .not_null = true, .auto_time = AutoTime::kCreate)
// clang-format on
LR_MODEL_TABLE(AdvPositionBind, "t_adv_position_bind", "广告位绑定表",
               LR_ADV_POSITION_BIND_COLUMNS);

}  // namespace lr::model
