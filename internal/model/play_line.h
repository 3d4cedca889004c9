#pragma once

#include <cstdint>
#include <string>

#include "internal/model/schema.h"

namespace lr::model {

// One row of a play line: a play domain paired with a seed-server mark.
// f_deleted_at is a plain integer here that nothing writes; play lines are removed for good.
// clang-format off
#define LR_PLAY_LINE_COLUMNS(X)                                                                    \
  X(int64_t, id, ID, "", .not_null = true, .primary_key = true)                                    \
  X(std::string, name, Name, "TEXT", .not_null = true)                                             \
  X(std::string, domain, Domain, "TEXT", .not_null = true)                                         \
  X(std::string, seed_mark, SeedMark, "TEXT", .not_null = true)                                    \
  X(int32_t, order, Order, "INTEGER", .not_null = true)                                            \
  X(int32_t, status, Status, "INTEGER", .not_null = true, .default_value = "1")                    \
  X(std::string, remark, Remark, "TEXT")                                                           \
  LR_MODEL_STAMP_COLUMNS(X)                                                                        \
  X##_AS(int64_t, delete_at, DeleteAt, "f_deleted_at", "deleted_at", "INTEGER", .not_null = true)
// clang-format on
LR_MODEL_TABLE(PlayLine, "t_play_line", "播放线路表", LR_PLAY_LINE_COLUMNS);

}  // namespace lr::model
