// The cron expressions of a collection task: one per time of day, its day field by the task rule.
// The expressions are written from numbers read and range-checked here, never from the stored
// texts themselves, so what an operator typed can never add a field or a shorthand.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/base/result.h"

namespace lr::biz {

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// h:mm:ss or hh:mm:ss, hour 0-23, minutes and seconds of two digits each; a fraction of a second
// after a point or comma is ignored. Anything else gives nothing.
std::optional<TimeOfDay> ReadTaskTime(std::string_view item);

// A task's date list as day numbers: comma items, each a number or a range a-b, every number in
// [lo, hi]. Gives the list written again from the numbers it read.
Result<std::string> ReadDayList(std::string_view list, int lo, int hi);

// Rule 1 every day, 2 the week days of the date list (0-7, 0 and 7 Sunday), 3 the month days of
// the date list (1-31). Another rule or a date list that does not read as day numbers fails.
Result<std::string> TaskCronExpression(int32_t task_rule, std::string_view task_date,
                                       const TimeOfDay& at);

}  // namespace lr::biz
