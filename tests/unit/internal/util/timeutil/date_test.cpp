#include "internal/util/timeutil/date.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace lr::util {
namespace {

using std::chrono::system_clock;

// Runs the test body in a given host zone and puts the previous one back.
class HostZone : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
  }
  void TearDown() override {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  static void Use(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

// Unix seconds of a UTC calendar time.
system_clock::time_point Utc(int y, unsigned m, unsigned d, int hh = 0, int mm = 0, int ss = 0) {
  using namespace std::chrono;
  return sys_days{year{y} / month{m} / day{d}} + hours{hh} + minutes{mm} + seconds{ss};
}

int64_t Unix(system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

TEST_F(HostZone, FirstDateOfWeekIsMondayMidnight) {
  struct Case {
    const char* zone;
    system_clock::time_point t;
    system_clock::time_point want;
  };
  const Case cases[] = {
      // UTC host: 2024-03-10 is a Sunday; 2024-03-04 the Monday before.
      {"UTC0", Utc(2024, 3, 10, 23, 59, 59), Utc(2024, 3, 4)},
      {"UTC0", Utc(2024, 3, 4, 0, 0, 0), Utc(2024, 3, 4)},
      {"UTC0", Utc(2024, 3, 6, 13, 30), Utc(2024, 3, 4)},
      {"UTC0", Utc(2025, 1, 1, 8), Utc(2024, 12, 30)},  // across a year end
      {"UTC0", Utc(2024, 3, 2, 8), Utc(2024, 2, 26)},   // Saturday, across a month end
      // UTC+8 host: 2024-03-10 20:00 UTC is Monday 2024-03-11 04:00 local.
      {"CST-8", Utc(2024, 3, 10, 20), Utc(2024, 3, 10, 16)},
      {"CST-8", Utc(2024, 3, 10, 15, 59, 59), Utc(2024, 3, 3, 16)},  // still Sunday local
  };
  for (const Case& c : cases) {
    Use(c.zone);
    EXPECT_EQ(Unix(GetFirstDateOfWeek(c.t)), Unix(c.want)) << c.zone << " " << Unix(c.t);
  }
}

TEST_F(HostZone, ZeroHourStartsTheUtcPlus8DayHoldingNow) {
  struct Case {
    const char* zone;
    system_clock::time_point now;
    system_clock::time_point want;
  };
  const Case cases[] = {
      // 2024-03-10 02:00 in UTC+8 is 2024-03-09 18:00 UTC; that day began 2024-03-09 16:00 UTC.
      {"CST-8", Utc(2024, 3, 9, 18), Utc(2024, 3, 9, 16)},
      {"CST-8", Utc(2024, 3, 9, 15, 59, 59), Utc(2024, 3, 8, 16)},
      // The host's zone does not matter: before 16:00 UTC the UTC+8 day began the day before,
      // from 16:00 UTC on the next UTC+8 day has begun.
      {"UTC0", Utc(2024, 3, 10, 12), Utc(2024, 3, 9, 16)},
      {"UTC0", Utc(2024, 3, 10, 15, 59, 59), Utc(2024, 3, 9, 16)},
      {"UTC0", Utc(2024, 3, 10, 16), Utc(2024, 3, 10, 16)},
      {"UTC0", Utc(2024, 3, 10, 23, 59), Utc(2024, 3, 10, 16)},
      {"EST5", Utc(2024, 3, 10, 3), Utc(2024, 3, 9, 16)},
  };
  for (const Case& c : cases) {
    Use(c.zone);
    EXPECT_EQ(GetZeroHourTimestamp(c.now), Unix(c.want)) << c.zone << " " << Unix(c.now);
  }
  // Every hour of two days, in zones on both sides of UTC: now lies inside its day.
  for (const char* zone : {"UTC0", "CST-8", "EST5", "NZST-12"}) {
    Use(zone);
    for (int h = 0; h < 48; ++h) {
      const auto now = Utc(2024, 12, 31, h, 30);
      const int64_t z = GetZeroHourTimestamp(now);
      EXPECT_LE(z, Unix(now)) << zone << " " << h;
      EXPECT_GT(z + 86400, Unix(now)) << zone << " " << h;
      EXPECT_EQ((z + 8 * 3600) % 86400, 0) << zone << " " << h;
    }
  }
}

}  // namespace
}  // namespace lr::util
