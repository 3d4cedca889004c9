#pragma once

#include <cstdint>
#include <string>

#include "internal/model/schema.h"

namespace lr::model {

// The popularity one item gained on one day.
// clang-format off
#define LR_POP_DAY_COLUMNS(X)                                                                      \
  X(int64_t, id, ID, "", .not_null = true, .primary_key = true)                                    \
  X(int64_t, res_id, ResID, "INTEGER", .not_null = true,                                           \
    .indexes = {{"i_pop_day_resid", false, 4}, {"i_lr_pop_day_res", false, 2}})                    \
  X(int64_t, module, Module, "INTEGER", .not_null = true,                                          \
    .indexes = {{"i_lr_pop_day_res", false, 4}})                                                   \
  X(int64_t, pop_day, PopDay, "INTEGER")                                                           \
  X(int64_t, created_at, CreatedAt, "", .not_null = true, .auto_time = AutoTime::kCreate,          \
    .indexes = {{"i_pop_day_resid", false, 2}, {"i_lr_pop_day_res", false, 8}})                    \
  X(int64_t, updated_at, UpdatedAt, "", .not_null = true, .auto_time = AutoTime::kUpdate)          \
  LR_MODEL_DELETED_AT(X, {"i_lr_pop_day_res", false, 6})
// clang-format on
LR_MODEL_TABLE(PopDay, "t_pop_day", "日人气表", LR_POP_DAY_COLUMNS);

}  // namespace lr::model
