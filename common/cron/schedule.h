// A parsed cron expression with a seconds field:
//   second minute hour day-of-month month day-of-week
// Each field takes "*", "?" (same as "*"), numbers, ranges "a-b", steps "*/n", "a/n", "a-b/n" and
// comma lists; months and weekdays also take their English three-letter names, and both 0 and 7
// name Sunday. The shorthands @yearly, @annually, @monthly, @weekly, @daily, @midnight and
// @hourly are accepted too. Times are evaluated in the host's local time zone.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/base/result.h"

namespace lr::cron {

using TimePoint = std::chrono::system_clock::time_point;

class Schedule {
 public:
  // Fails with a text naming the field and the offending part.
  static lr::Result<Schedule> Parse(std::string_view spec);

  // The first whole second strictly after `after` that matches, or nothing when none comes
  // within the next five years (such as "0 0 0 30 2 *").
  std::optional<TimePoint> Next(TimePoint after) const;

  const std::string& spec() const { return spec_; }

 private:
  Schedule() = default;

  bool MatchesDay(int mday, int wday) const;

  std::string spec_;
  uint64_t second_ = 0, minute_ = 0, hour_ = 0, dom_ = 0, month_ = 0, dow_ = 0;
  bool dom_any_ = false, dow_any_ = false;  // the field was "*" or "?"
};

}  // namespace lr::cron
