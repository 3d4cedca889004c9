#include "internal/biz/pop_windows.h"

#include <ctime>
#include <utility>

#include "common/log/log.h"

namespace lr::biz {
namespace {

// The local date of now, at 00:00:00.
std::tm LocalMidnight(TimePoint now) {
  const std::time_t secs = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&secs, &local);
  local.tm_hour = 0;
  local.tm_min = 0;
  local.tm_sec = 0;
  return local;
}

// 00:00:00 of date moved by the given days and months, in Unix seconds; mktime settles the
// overflow across month and year ends and picks the offset in force on that date.
int64_t Midnight(std::tm date, int add_days, int add_months = 0) {
  date.tm_mday += add_days;
  date.tm_mon += add_months;
  date.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&date));
}

Result<int64_t> Sum(const Ctx& ctx, const repo::ExtraRepo& extra, int64_t res_id, int64_t start,
                    int64_t end, const char* what) {
  auto sum = extra.GetPop(ctx, res_id, start, end);
  if (!sum.ok()) {
    lr::log::Warn(ctx, "msg", what, "err", sum.error());
    return sum.TakeError();
  }
  return sum;
}

}  // namespace

Result<int64_t> GetPopDay(const Ctx& ctx, const repo::ExtraRepo& extra, int64_t res_id,
                          TimePoint now) {
  const std::tm day = LocalMidnight(now);
  return Sum(ctx, extra, res_id, Midnight(day, 0), Midnight(day, 1), "GetPopDay err");
}

Result<int64_t> GetPopWeek(const Ctx& ctx, const repo::ExtraRepo& extra, int64_t res_id,
                           TimePoint now) {
  const std::tm day = LocalMidnight(now);
  // Sunday (0) belongs to the week that began the Monday before.
  const int back = day.tm_wday == 0 ? 6 : day.tm_wday - 1;
  return Sum(ctx, extra, res_id, Midnight(day, -back), Midnight(day, 7 - back), "GetPopWeek err");
}

Result<int64_t> GetPopMonth(const Ctx& ctx, const repo::ExtraRepo& extra, int64_t res_id,
                            TimePoint now) {
  std::tm first = LocalMidnight(now);
  first.tm_mday = 1;
  return Sum(ctx, extra, res_id, Midnight(first, 0), Midnight(first, 0, 1), "GetPopMonth err");
}

Result<PopWindows> GetPopWindows(const Ctx& ctx, const repo::ExtraRepo& extra, int64_t res_id,
                                 TimePoint now) {
  auto day = GetPopDay(ctx, extra, res_id, now);
  if (!day.ok()) return day.TakeError();
  auto week = GetPopWeek(ctx, extra, res_id, now);
  if (!week.ok()) return week.TakeError();
  auto month = GetPopMonth(ctx, extra, res_id, now);
  if (!month.ok()) return month.TakeError();
  return PopWindows{.day = *day, .week = *week, .month = *month};
}

}  // namespace lr::biz
