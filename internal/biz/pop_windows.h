// The popularity of an item over its current day, week (from Monday) and month: sums of its day
// rows between two local midnights of the time's zone (the host's), so a day on which the zone
// changes its offset lasts 23 or 25 hours.
#pragma once

#include <chrono>
#include <cstdint>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/repo/extra_repo.h"

namespace lr::biz {

using TimePoint = std::chrono::system_clock::time_point;

// A failed sum is logged ("msg" "GetPopDay err" and so on, "err" the failure) and returned.
Result<int64_t> GetPopDay(const Ctx& ctx, const repo::ExtraRepo& extra, int64_t res_id,
                          TimePoint now);
Result<int64_t> GetPopWeek(const Ctx& ctx, const repo::ExtraRepo& extra, int64_t res_id,
                           TimePoint now);
Result<int64_t> GetPopMonth(const Ctx& ctx, const repo::ExtraRepo& extra, int64_t res_id,
                            TimePoint now);

struct PopWindows {
  int64_t day = 0;
  int64_t week = 0;
  int64_t month = 0;
};

// The day, week and month sums of a detail view, read in that order; the first failure stops it.
Result<PopWindows> GetPopWindows(const Ctx& ctx, const repo::ExtraRepo& extra, int64_t res_id,
                                 TimePoint now);

}  // namespace lr::biz
