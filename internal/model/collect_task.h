#pragma once

#include <cstdint>
#include <string>

#include "internal/model/harvest_hold.h"
#include "internal/model/schema.h"

namespace lr::model {

// A scheduled harvest of a collection source.
// clang-format off
#define LR_COLLECT_TASK_COLUMNS(X)                                                                 \
  X(int64_t, id, ID, "", .not_null = true, .primary_key = true)                                    \
  X(std::string, name, Name, "", .not_null = true, .indexes = {{"i_ct_name", false, 0}})           \
  X(int64_t, collect_id, CollectId, "", .not_null = true)                                          \
  X(std::string, collect_name, CollectName, "", .not_null = true)                                  \
  X(int32_t, resource_type, ResourceType, "")                                                      \
  X(int32_t, collect_scope, CollectScope, "", .not_null = true)                                    \
  X(int32_t, task_rule, TaskRule, "", .not_null = true)                                            \
  X(std::string, task_date, TaskDate, "")                                                          \
  X(std::string, task_time, TaskTime, "")                                                          \
  X##_AS(int32_t, content_distribute, ContentDistribute, "f_content_distribute",                   \
         "content_distribution", "", .not_null = true)                                             \
  X(int32_t, content_type, ContentType, "", .not_null = true)                                      \
  X(int32_t, price_set, PriceSet, "", .not_null = true)                                            \
  X(std::string, price, Price, "")                                                                 \
  X(int32_t, status, Status, "", .not_null = true, .default_value = "1")                           \
  X(int32_t, order, Order, "", .not_null = true, .default_value = "0")                             \
  X(int64_t, collect_time, CollectTime, "")                                                        \
  X(int64_t, next_collect_time, NextCollectTime, "")                                               \
  /* The scheduled instant (Unix seconds) of the last firing a process claimed, so that of */      \
  /* several processes sharing the database only one runs each firing. */                          \
  X(int64_t, claimed_fire_at, ClaimedFireAt, "", .not_null = true, .default_value = "0")           \
  LR_HARVEST_HOLD_COLUMNS(X)                                                                       \
  LR_MODEL_STAMP_COLUMNS(X)                                                                        \
  LR_MODEL_DELETED_AT(X)
// clang-format on
LR_MODEL_TABLE(CollectTask, "t_collect_task", "采集任务表", LR_COLLECT_TASK_COLUMNS);

}  // namespace lr::model
