// The clock in Unix seconds, and the day and week boundaries used by the harvests and the daily
// popularity rows.
#pragma once

#include <chrono>
#include <cstdint>

namespace lr::util {

// Now, in Unix seconds.
int64_t NowUnix();

// t in Unix seconds (whole seconds since the epoch).
int64_t UnixSeconds(std::chrono::system_clock::time_point t);

// 00:00:00 (host local time) of the Monday of the week holding t's local date; weeks run from
// Monday to Sunday.
std::chrono::system_clock::time_point GetFirstDateOfWeek(std::chrono::system_clock::time_point t);

// Midnight in UTC+8 that starts the UTC+8 day holding now, in Unix seconds, whatever the host's
// zone: now always lies within [result, result + 86399].
int64_t GetZeroHourTimestamp();
int64_t GetZeroHourTimestamp(std::chrono::system_clock::time_point now);

}  // namespace lr::util
