#pragma once

#include <cstdint>
#include <string>

#include "internal/model/schema.h"

namespace lr::model {

// One row per rule that spans requests and must hold across server processes. A transaction
// that checks and then changes what a rule guards first updates the rule's row, so on every
// engine such transactions run one after the other. The server's own bookkeeping: never listed
// to operators nor backed up.
// clang-format off
#define LR_RULE_LOCK_COLUMNS(X)                                                                    \
  X(std::string, name, Name, "TEXT", .not_null = true, .primary_key = true)                        \
  X(int64_t, serial, Serial, "INTEGER", .not_null = true, .default_value = "0")                    \
  /* how often the lock was taken */
// clang-format on
LR_MODEL_TABLE(RuleLock, "t_rule_lock", "规则锁", LR_RULE_LOCK_COLUMNS);

}  // namespace lr::model
