/*
 * Tests the cron expression parser and its search for the next firing. Schedule::Parse either
 * yields a schedule, whose Next is then asked for the first firing after a given instant, or fails
 * with a text naming what was wrong. Expected instants are compared as local time text with the
 * weekday, so tests that depend on the zone fix it before they build any time.
 */
#include "common/cron/schedule.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/unit/common/log/test_support.h"

namespace lr::cron {
namespace {

using lr::testing::LocalText;
using lr::testing::LocalTime;
using lr::testing::ScopedTimeZone;

// Each firing found becomes the start of the next search, so a row checks a chain of instants and
// not just the first.
TEST(ScheduleTest, NextFireTimesFromAFixedStart) {
  ScopedTimeZone tz("CST-8");
  const TimePoint start = LocalTime(2024, 1, 1, 0, 0, 0);  // a Monday
  // "30 10-20/5" fires at second 30 of minutes 10, 15 and 20, then moves on to hour 1. "5/10" in
  // the day field starts at 5 and steps by 10, giving the 5th and 15th. Weekdays 0 and 7 both mean
  // Sunday. Day 31 skips February, which has none. The start is itself midnight on 1 January, so
  // "0 0 0 1 * *" first fires on 1 February.
  const struct {
    const char* spec;
    std::vector<std::string> want;  // successive fire times
  } cases[] = {
      {"0 0 1 * * *", {"2024-01-01 01:00:00 Mon", "2024-01-02 01:00:00 Tue"}},
      {"* * * * * *", {"2024-01-01 00:00:01 Mon", "2024-01-01 00:00:02 Mon"}},
      {"*/15 * * * * *", {"2024-01-01 00:00:15 Mon", "2024-01-01 00:00:30 Mon"}},
      {"30 10-20/5 * * * *",
       {"2024-01-01 00:10:30 Mon", "2024-01-01 00:15:30 Mon", "2024-01-01 00:20:30 Mon",
        "2024-01-01 01:10:30 Mon"}},
      {"0 5 8 * * ?", {"2024-01-01 08:05:00 Mon", "2024-01-02 08:05:00 Tue"}},
      {"15 30 20 * * ?", {"2024-01-01 20:30:15 Mon"}},
      {"0 0 9 * * 1,5", {"2024-01-01 09:00:00 Mon", "2024-01-05 09:00:00 Fri"}},
      {"0 0 10 * * 6,7", {"2024-01-06 10:00:00 Sat", "2024-01-07 10:00:00 Sun"}},
      {"0 0 10 * * 0", {"2024-01-07 10:00:00 Sun"}},
      {"0 0 10 * * sun", {"2024-01-07 10:00:00 Sun"}},
      {"0 0 10 * * MON-WED/2", {"2024-01-01 10:00:00 Mon", "2024-01-03 10:00:00 Wed"}},
      {"0 0 0 1 * *", {"2024-02-01 00:00:00 Thu", "2024-03-01 00:00:00 Fri"}},
      {"0 0 0 31 * *", {"2024-01-31 00:00:00 Wed", "2024-03-31 00:00:00 Sun"}},
      {"0 0 0 29 2 ?", {"2024-02-29 00:00:00 Thu", "2028-02-29 00:00:00 Tue"}},
      {"0 0 12 5/10 * ?", {"2024-01-05 12:00:00 Fri", "2024-01-15 12:00:00 Mon"}},
      {"0 0 0 1 jun,Dec *", {"2024-06-01 00:00:00 Sat", "2024-12-01 00:00:00 Sun"}},
      // Both day fields restricted: either one matching is enough.
      {"0 0 12 13 * 5",
       {"2024-01-05 12:00:00 Fri", "2024-01-12 12:00:00 Fri", "2024-01-13 12:00:00 Sat"}},
      {"  0  0  1  *  *  *  ", {"2024-01-01 01:00:00 Mon"}},
      {"@daily", {"2024-01-02 00:00:00 Tue"}},
      {"@hourly", {"2024-01-01 01:00:00 Mon"}},
      {"@weekly", {"2024-01-07 00:00:00 Sun"}},
      {"@yearly", {"2025-01-01 00:00:00 Wed"}},
  };
  for (const auto& c : cases) {
    auto s = Schedule::Parse(c.spec);
    ASSERT_TRUE(s.ok()) << c.spec << ": " << s.error().message();
    TimePoint t = start;
    std::vector<std::string> got;
    for (size_t i = 0; i < c.want.size(); ++i) {
      auto next = s->Next(t);
      ASSERT_TRUE(next.has_value()) << c.spec;
      got.push_back(LocalText(*next));
      t = *next;
    }
    EXPECT_EQ(got, c.want) << c.spec;
  }
}

// Asked at exactly 01:00:00, the schedule answers with the next day, which keeps a caller that
// passes in the last firing from getting it again. One millisecond earlier still gives 01:00:00
// that day, while 01:00:00.999 already counts as past it.
TEST(ScheduleTest, NextIsStrictlyAfterAndIgnoresFractions) {
  ScopedTimeZone tz("CST-8");
  auto s = Schedule::Parse("0 0 1 * * *");
  ASSERT_TRUE(s.ok());
  const TimePoint at = LocalTime(2024, 1, 1, 1, 0, 0);
  EXPECT_EQ(LocalText(*s->Next(at)), "2024-01-02 01:00:00 Tue");
  EXPECT_EQ(LocalText(*s->Next(at - std::chrono::milliseconds(1))), "2024-01-01 01:00:00 Mon");
  EXPECT_EQ(LocalText(*s->Next(at + std::chrono::milliseconds(999))), "2024-01-02 01:00:00 Tue");
}

// Day 30 and month 2 are each in range, so parsing accepts them, and only the search finds that
// they never meet. Next must therefore give up and return nothing instead of looking for ever.
TEST(ScheduleTest, ImpossibleDateNeverFires) {
  auto s = Schedule::Parse("0 0 0 30 2 *");
  ASSERT_TRUE(s.ok());
  EXPECT_FALSE(s->Next(LocalTime(2024, 1, 1, 0, 0, 0)).has_value());
}

TEST(ScheduleTest, ClockChangesAreFollowed) {
  // Has to come before the table, whose start times are worked out in this zone.
  ScopedTimeZone tz("America/New_York");
  // Midnight to 03:00 on 10 March is two real hours, and midnight to noon on 3 November is
  // thirteen, so adding a fixed number of hours to midnight would miss both.
  const struct {
    const char* spec;
    TimePoint after;
    const char* want;
  } cases[] = {
      // 02:30 does not exist on 10 March 2024; the next one is a day later.
      {"0 30 2 * * *", LocalTime(2024, 3, 10, 0, 0, 0), "2024-03-11 02:30:00 Mon"},
      {"0 0 3 * * *", LocalTime(2024, 3, 10, 0, 0, 0), "2024-03-10 03:00:00 Sun"},
      {"0 0 12 * * *", LocalTime(2024, 11, 3, 0, 0, 0), "2024-11-03 12:00:00 Sun"},
  };
  for (const auto& c : cases) {
    auto s = Schedule::Parse(c.spec);
    ASSERT_TRUE(s.ok());
    auto next = s->Next(c.after);
    ASSERT_TRUE(next.has_value()) << c.spec;
    EXPECT_EQ(LocalText(*next), c.want) << c.spec;
  }
}

// Only a fragment of each message is compared, so the wording around it may change. The field
// count is checked for too few and too many, and the numeric rows sit just outside their ranges,
// such as 60 for seconds and 8 for weekdays. In "-1" the dash is not read as a minus sign, so the
// item is refused as neither number nor name.
TEST(ScheduleTest, BadExpressionsAreRefusedWithTheField) {
  const struct {
    const char* spec;
    const char* fragment;  // expected in the failure text
  } cases[] = {
      {"", "expected 6 fields, found 0"},
      {"0 0 1 * *", "expected 6 fields, found 5"},
      {"0 0 1 * * * *", "expected 6 fields, found 7"},
      {"60 * * * * *", "second field \"60\": value out of range 0-59"},
      {"* 60 * * * *", "minute field"},
      {"* * 24 * * *", "hour field \"24\": value out of range 0-23"},
      {"* * * 0 * *", "day of month field \"0\": value out of range 1-31"},
      {"* * * 32 * *", "day of month field"},
      {"* * * * 13 *", "month field \"13\": value out of range 1-12"},
      {"* * * * * 8", "day of week field \"8\": value out of range 0-7"},
      {"*/0 * * * * *", "step must be at least 1"},
      {"*/x * * * * *", "step is not a number"},
      {"a * * * * *", "second field \"a\": not a number or name"},
      {"-1 * * * * *", "not a number or name"},
      {"5-1 * * * * *", "range start is after its end"},
      {"1,,2 * * * * *", "empty list item"},
      {"0 0 0 * * 1,", "empty list item"},
      {"0 0 0 * foo *", "month field \"foo\""},
      {"0 0 0 * * 1.5", "not a number or name"},
      {"@every 1h", "unknown shorthand"},
  };
  for (const auto& c : cases) {
    auto s = Schedule::Parse(c.spec);
    // Must stop the test when parsing succeeds, because the next line reads the error, which
    // exists only on failure.
    ASSERT_FALSE(s.ok()) << '"' << c.spec << '"';
    EXPECT_NE(s.error().message().find(c.fragment), std::string::npos)
        << '"' << c.spec << "\" gave: " << s.error().message();
  }
}

}  // namespace
}  // namespace lr::cron
