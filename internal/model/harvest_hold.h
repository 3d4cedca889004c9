// The hold a harvest keeps on its row (a collection source or a scheduled task): the process
// whose harvest holds the row at 3, and the Unix second the hold lapses unless that process
// renews it, so that a row held by a process that died is released once its hold has lapsed.
#pragma once

#include <cstdint>
#include <string>

#include "internal/model/schema.h"

// clang-format off
#define LR_HARVEST_HOLD_COLUMNS(X)                                                                 \
  X(std::string, harvest_holder, HarvestHolder, "")                                                \
  X(int64_t, harvest_lease_until, HarvestLeaseUntil, "", .not_null = true, .default_value = "0")
// clang-format on
