// The day, week and month popularity under the host zone Europe/Berlin, with the time given:
// windows start at local midnights, weeks on Monday, and the days on which the clocks change
// last 23 and 25 hours. Day rows are summed by the real repository on every engine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "internal/biz/pop_windows.h"
#include "internal/data/sql_extra_repo.h"
#include "tests/unit/internal/biz/catalogue/catalogue_fixture.h"

namespace lr::cataloguetest {
namespace {

// Unix seconds of a Berlin wall-clock time whose UTC offset (hours) is given, worked out
// without the zone database so the expectation does not share the code under test.
int64_t Berlin(int y, int mo, int d, int h, int mi, int s, int offset) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  return static_cast<int64_t>(timegm(&tm)) - offset * 3600;
}

biz::TimePoint At(int64_t unix) {
  return std::chrono::system_clock::time_point(std::chrono::seconds(unix));
}

class PopWindowsTest : public CatalogueFixture {
 protected:
  static void SetUpTestSuite() {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
  }

  void SetUp() override {
    CatalogueFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    repo_ = data::NewExtraRepo(data_);
  }

  void Day(int64_t res, int64_t pop, int64_t created, int64_t module = 1, uint64_t deleted = 0) {
    model::PopDay d;
    d.res_id = res;
    d.module = module;
    d.pop_day = pop;
    d.created_at = created;
    d.deleted_at = deleted;
    Add(d);
  }

  std::shared_ptr<repo::ExtraRepo> repo_;
};

TEST_P(PopWindowsTest, WindowsFollowLocalCalendarDates) {
  constexpr int kWinter = 1, kSummer = 2;
  // Each row's value is a bit of its own, so a sum names the rows it took.
  Day(1, 1, Berlin(2024, 3, 25, 0, 0, 0, kWinter));     // Monday 00:00:00
  Day(1, 2, Berlin(2024, 3, 24, 23, 59, 59, kWinter));  // the Sunday before, last second
  Day(1, 4, Berlin(2024, 3, 31, 0, 0, 0, kWinter));     // Sunday 31 March: 23 hours long
  Day(1, 8, Berlin(2024, 3, 31, 23, 59, 59, kSummer));
  Day(1, 16, Berlin(2024, 4, 1, 0, 0, 0, kSummer));  // next Monday, next month
  Day(1, 32, Berlin(2024, 3, 1, 0, 0, 0, kWinter));
  Day(1, 64, Berlin(2024, 2, 29, 23, 59, 59, kWinter));
  Day(1, 128, Berlin(2024, 12, 31, 23, 59, 59, kWinter));
  Day(1, 256, Berlin(2025, 1, 1, 0, 0, 0, kWinter));
  Day(1, 512, Berlin(2024, 12, 1, 0, 0, 0, kWinter));
  Day(1, 1024, Berlin(2024, 10, 27, 0, 0, 0, kSummer));  // Sunday 27 October: 25 hours long
  Day(1, 2048, Berlin(2024, 10, 27, 23, 59, 59, kWinter));
  Day(1, 4096, Berlin(2024, 10, 28, 0, 0, 0, kWinter));
  Day(1, 8192, Berlin(2024, 3, 27, 12, 0, 0, kWinter), 4);      // any module counts
  Day(1, 16384, Berlin(2024, 3, 27, 12, 0, 0, kWinter), 1, 5);  // a removed row does not
  Day(2, 99999, Berlin(2024, 3, 31, 10, 0, 0, kSummer));        // another item

  struct Case {
    const char* what;
    int64_t now;
    int64_t day, week, month;
  } cases[] = {
      {"Sunday of the short day", Berlin(2024, 3, 31, 12, 0, 0, kSummer), 4 + 8, 1 + 4 + 8 + 8192,
       1 + 2 + 4 + 8 + 32 + 8192},
      {"Monday at 00:00:00", Berlin(2024, 3, 25, 0, 0, 0, kWinter), 1, 1 + 4 + 8 + 8192,
       1 + 2 + 4 + 8 + 32 + 8192},
      {"Sunday, last second", Berlin(2024, 3, 24, 23, 59, 59, kWinter), 2, 2,
       1 + 2 + 4 + 8 + 32 + 8192},
      {"Monday after the change", Berlin(2024, 4, 1, 0, 0, 0, kSummer), 16, 16, 16},
      {"December", Berlin(2024, 12, 31, 23, 59, 59, kWinter), 128, 128 + 256, 128 + 512},
      {"Sunday of the long day", Berlin(2024, 10, 27, 12, 0, 0, kWinter), 1024 + 2048, 1024 + 2048,
       1024 + 2048 + 4096},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto day = biz::GetPopDay(Ctx(), *repo_, 1, At(c.now));
    auto week = biz::GetPopWeek(Ctx(), *repo_, 1, At(c.now));
    auto month = biz::GetPopMonth(Ctx(), *repo_, 1, At(c.now));
    ASSERT_TRUE(day.ok() && week.ok() && month.ok());
    EXPECT_EQ(*day, c.day);
    EXPECT_EQ(*week, c.week);
    EXPECT_EQ(*month, c.month);
  }
  auto none = biz::GetPopWeek(Ctx(), *repo_, 3, At(Berlin(2024, 3, 31, 12, 0, 0, kSummer)));
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(*none, 0) << "an item without rows";
}

// A repository whose sums fail.
class FailingSums final : public repo::ExtraRepo {
 public:
  Error AddExtra(const Ctx&, const model::Extra&) const override { return {}; }
  Error DeleteExtra(const Ctx&, int64_t) const override { return {}; }
  Result<model::Extra> GetExtra(const Ctx&, int64_t) const override { return model::Extra{}; }
  Result<int64_t> GetPop(const Ctx&, int64_t, int64_t, int64_t) const override {
    return Error::Plain("sum refused");
  }
  Error UpdateExtra(const Ctx&, const model::Extra&) const override { return {}; }
  Error UpdateExtraAdd(const Ctx&, const model::Extra&) const override { return {}; }
};

TEST_P(PopWindowsTest, AFailedSumIsLoggedAndReturned) {
  FailingSums failing;
  using Window = Result<int64_t> (*)(const Ctx&, const repo::ExtraRepo&, int64_t, biz::TimePoint);
  struct Case {
    Window fn;
    const char* msg;
  } cases[] = {
      {&biz::GetPopDay, "GetPopDay err"},
      {&biz::GetPopWeek, "GetPopWeek err"},
      {&biz::GetPopMonth, "GetPopMonth err"},
  };
  for (const auto& c : cases) {
    auto got = c.fn(Ctx(), failing, 1, std::chrono::system_clock::now());
    ASSERT_FALSE(got.ok()) << c.msg;
    EXPECT_EQ(got.error().message(), "sum refused");
    EXPECT_TRUE(Logged(c.msg)) << c.msg;
  }
}

LR_ENGINE_SUITE(PopWindowsTest);

}  // namespace
}  // namespace lr::cataloguetest
