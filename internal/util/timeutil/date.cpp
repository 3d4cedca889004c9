#include "internal/util/timeutil/date.h"

#include <ctime>

namespace lr::util {

int64_t NowUnix() {
  return UnixSeconds(std::chrono::system_clock::now());
}

int64_t UnixSeconds(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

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
  // The day is the platform's day in UTC+8, taken from the UTC+8 date of now rather than the
  // host's: on a host in another zone the host's date would name a day that has already ended
  // for part of every day, and the day's popularity row would be written anew on every report.
  constexpr int64_t kOffset = 8 * 3600, kDay = 86400;
  const int64_t secs =
      std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count() + kOffset;
  const int64_t days = secs / kDay - (secs % kDay < 0 ? 1 : 0);
  return days * kDay - kOffset;
}

}  // namespace lr::util
