#pragma once

#include <cstdint>
#include <string>

#include "internal/model/schema.h"

namespace lr::model {

// The popularity record of one item.
// clang-format off
#define LR_EXTRA_COLUMNS(X)                                                                        \
  X(int64_t, id, ID, "", .not_null = true, .primary_key = true)                                    \
  X(int64_t, res_id, ResID, "INTEGER", .not_null = true,                                           \
    .indexes = {{"i_extra_resid", false, 4}, {"i_lr_extra_res", false, 2}})                        \
  X(int64_t, module, Module, "INTEGER", .not_null = true,                                          \
    .indexes = {{"i_lr_extra_res", false, 4}})                                                     \
  X(int32_t, pop_star, PopStar, "INTEGER")                                                         \
  X(int32_t, pop_score, PopScore, "INTEGER")                                                       \
  X(int64_t, pop_total, PopTotal, "INTEGER")                                                       \
  X(int64_t, pop_people_count, PopPeopleCount, "INTEGER")                                          \
  X(int64_t, pop_view, PopView, "INTEGER")                                                         \
  X(int64_t, pop_like, PopLike, "INTEGER")                                                         \
  X(int64_t, pop_dislike, PopDislike, "INTEGER")                                                   \
  X(int64_t, pop_collection, PopCollection, "INTEGER")                                             \
  X(int64_t, pop_share_count, PopShareCount, "INTEGER")                                            \
  X(int32_t, pop_compensated, PopCompensated, "INTEGER", .not_null = true)                         \
  X(int32_t, pop_add_star, PopAddStar, "INTEGER")                                                  \
  X(int32_t, pop_add_score, PopAddScore, "INTEGER")                                                \
  X(int64_t, pop_add_total, PopAddTotal, "INTEGER")                                                \
  X(int64_t, pop_add_day, PopAddDay, "INTEGER")                                                    \
  X(int64_t, pop_add_week, PopAddWeek, "INTEGER")                                                  \
  X(int64_t, pop_add_month, PopAddMonth, "INTEGER")                                                \
  X(int64_t, pop_add_people_count, PopAddPeopleCount, "INTEGER")                                   \
  X(int64_t, pop_add_view, PopAddView, "INTEGER")                                                  \
  X(int64_t, pop_add_like, PopAddLike, "INTEGER")                                                  \
  X(int64_t, pop_add_dislike, PopAddDislike, "INTEGER")                                            \
  X(int64_t, pop_add_collection, PopAddCollection, "INTEGER")                                      \
  X(int64_t, pop_add_share_count, PopAddShareCount, "INTEGER")                                     \
  LR_MODEL_STAMP_COLUMNS(X)                                                                        \
  LR_MODEL_DELETED_AT(X, {"i_extra_resid", false, 2}, {"i_lr_extra_res", false, 6})
// clang-format on
LR_MODEL_TABLE(Extra, "t_extra", "附加信息表", LR_EXTRA_COLUMNS);

}  // namespace lr::model
