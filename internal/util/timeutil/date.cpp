#include "internal/util/timeutil/date.h"

#include <ctime>

namespace lr::util {

std::chrono::system_clock::time_point GetFirstDateOfWeek(std::chrono::system_clock::time_point t) {
  std::time_t secs = std::chrono::system_clock::to_time_t(t);
  std::tm local{};
  localtime_r(&secs, &local);
  const int back = local.tm_wday == 0 ? 6 : local.tm_wday - 1;  // tm_wday: 0 is Sunday
  local.tm_mday -= back;  // mktime carries across month and year ends
  local.tm_hour = 0;
  local.tm_min = 0;
  local.tm_sec = 0;
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

int64_t GetZeroHourTimestamp() {
  return GetZeroHourTimestamp(std::chrono::system_clock::now());
}

int64_t GetZeroHourTimestamp(std::chrono::system_clock::time_point now) {
  std::time_t secs = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&secs, &local);
  using namespace std::chrono;
  const year_month_day date{year{local.tm_year + 1900}, month{unsigned(local.tm_mon + 1)},
                            day{unsigned(local.tm_mday)}};
  const int64_t utc_midnight = duration_cast<seconds>(sys_days{date}.time_since_epoch()).count();
  return utc_midnight - 8 * 3600;
}

}  // namespace lr::util
