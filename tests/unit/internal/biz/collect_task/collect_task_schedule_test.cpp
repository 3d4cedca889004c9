// The cron expressions of a collection task: built from its rule, date list and time of day, and
// nothing for a date list or a time that does not read strictly.
#include "internal/biz/collect_task_schedule.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace lr::biz {
namespace {

// The fields run second, minute, hour, day of month, month, day of week. Rule 2 puts its list in
// the last field, so 1,5 at 9:00:00 gives 0 0 9 * * 1,5, and rule 3 puts it in the fourth. Numbers
// lose leading zeros, as 08 becomes 8, and a fraction of a second is dropped.
TEST(CollectTaskScheduleTest, ExpressionsFromRuleDatesAndTime) {
  const struct {
    int32_t rule;
    const char* date;
    const char* time;
    const char* want;
  } cases[] = {
      {1, "", "08:00:00", "0 0 8 * * ?"},
      {1, "1;rm", "20:30:15", "15 30 20 * * ?"},  // rule 1 never reads the date list
      {1, "", "8:05:00", "0 5 8 * * ?"},
      {1, "", "00:00:00.250", "0 0 0 * * ?"},
      {2, "1,5", "9:00:00", "0 0 9 * * 1,5"},
      {2, "6,7", "10:00:00", "0 0 10 * * 6,7"},
      {2, "0", "10:00:00", "0 0 10 * * 0"},
      {2, "1-5", "07:30:00", "0 30 7 * * 1-5"},
      {2, "01,3", "07:30:00", "0 30 7 * * 1,3"},
      {3, "1,15", "23:59:59", "59 59 23 1,15 * ?"},
      {3, "31", "12:00:00", "0 0 12 31 * ?"},
      {3, "10-20,25", "12:00:00", "0 0 12 10-20,25 * ?"},
  };
  for (const auto& c : cases) {
    const auto at = ReadTaskTime(c.time);
    // The time is dereferenced next, so a failed read has to end the test here.
    ASSERT_TRUE(at.has_value()) << c.time;
    auto expr = TaskCronExpression(c.rule, c.date, *at);
    ASSERT_TRUE(expr.ok()) << c.rule << " " << c.date << ": " << expr.error().message();
    EXPECT_EQ(*expr, c.want);
  }
}

// Rule 2 refuses 8, though 7 is accepted above; rule 3 refuses 0 and 32. A range may not run
// backwards or lack an end, and empty items, spaces, wildcards, steps and day names are refused
// too. Rules 0 and 4 give nothing whatever the date.
TEST(CollectTaskScheduleTest, DateListsThatAreNotDayNumbersGiveNoExpression) {
  const struct {
    int32_t rule;
    const char* date;
  } cases[] = {
      {2, "1;rm"}, {2, ""},           {2, "8"},  {2, "*"},    {2, "?"},   {2, "1,,2"}, {2, "1,"},
      {2, "5-1"},  {2, "1 2"},        {2, "1-"}, {2, "mon"},  {2, "-1"},  {2, "1/2"},  {3, "0"},
      {3, "32"},   {3, "1,15 * * 1"}, {3, ""},   {3, "1-40"}, {3, "001"}, {4, "1"},    {0, ""},
  };
  // A valid time, so that a refusal can only come from the rule or the date list.
  const TimeOfDay at{8, 0, 0};
  for (const auto& c : cases) {
    auto expr = TaskCronExpression(c.rule, c.date, at);
    EXPECT_FALSE(expr.ok()) << "rule " << c.rule << " date \"" << c.date << "\" gave "
                            << (expr.ok() ? *expr : "");
  }
}

// The hour may have one or two digits, but minute and second need exactly two. A fraction after a
// point or comma needs a digit and nothing behind it.
TEST(CollectTaskScheduleTest, TimesOfDayAreReadStrictly) {
  const struct {
    const char* item;
    bool ok;
    int h, m, s;
  } cases[] = {
      {"08:30:00", true, 8, 30, 0},
      {"9:05:00", true, 9, 5, 0},
      {"23:59:59", true, 23, 59, 59},
      {"0:00:00", true, 0, 0, 0},
      {"12:30:45.5", true, 12, 30, 45},
      {"12:30:45,123", true, 12, 30, 45},
      {"24:00:00", false, 0, 0, 0},
      {"08:0:00", false, 0, 0, 0},
      {"7:5:00", false, 0, 0, 0},
      {"12:60:00", false, 0, 0, 0},
      {"12:00:60", false, 0, 0, 0},
      {"99:59:59", false, 0, 0, 0},
      {"x12:30:45y", false, 0, 0, 0},
      {"12:30:45 ", false, 0, 0, 0},
      {" 12:30:45", false, 0, 0, 0},
      {"008:00:00", false, 0, 0, 0},
      {"08:00", false, 0, 0, 0},
      {"08:00:00.", false, 0, 0, 0},
      {"08:00:00.5x", false, 0, 0, 0},
      {"08:00:000", false, 0, 0, 0},
      {"", false, 0, 0, 0},
      {"-1:00:00", false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const auto t = ReadTaskTime(c.item);
    ASSERT_EQ(t.has_value(), c.ok) << '"' << c.item << '"';
    // A refused time has no parts to compare.
    if (!t) continue;
    EXPECT_EQ(t->hour, c.h) << c.item;
    EXPECT_EQ(t->minute, c.m) << c.item;
    EXPECT_EQ(t->second, c.s) << c.item;
  }
}

}  // namespace
}  // namespace lr::biz
