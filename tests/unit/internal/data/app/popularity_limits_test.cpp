// The popularity count at its limits on every engine: a list of more resources than a statement
// binds values for, and increments that would carry a counter past its type.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/unit/internal/data/app/answer_now.h"
#include "tests/unit/internal/data/app/app_repo_fixture.h"

namespace lr::testing {
namespace {

class PopularityLimitsTest : public AppRepoTest {
 protected:
  void SetUp() override {
    AppRepoTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    model::Video v;
    v.id = 1, v.name = "v", v.status = 1, v.site_id = 1, v.popularity = 10;
    Put(std::vector<model::Video>{v});
  }
};

TEST_P(PopularityLimitsTest, AListOfSeventyThousandNewResourcesCountsEachOnce) {
  // Resource 1 has a video row; the others have no row of any kind yet.
  std::vector<int64_t> ids;
  for (int64_t id = 1; id <= 70'000; ++id) ids.push_back(id);
  ids.push_back(5);  // listed twice, counted once
  Error e = CountNow(*repo_, Ctx(), {.res_id_list = ids, .module = 1, .pop_view = 2});
  ASSERT_FALSE(e) << e.message();
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_pop_day WHERE f_module = 1"), 70'000);
  EXPECT_EQ(Int("SELECT COUNT(DISTINCT f_res_id) FROM t_pop_day WHERE f_module = 1"), 70'000);
  EXPECT_EQ(Int("SELECT SUM(f_pop_day) FROM t_pop_day"), 140'000);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_extra WHERE f_module = 1 AND f_pop_view = 2"), 70'000);
  EXPECT_EQ(Int("SELECT f_popularity FROM t_video WHERE f_id = 1"), 12);

  // Counted again, every resource now has its rows: all are raised, none is added.
  e = CountNow(*repo_, Ctx(), {.res_id_list = ids, .module = 1, .pop_like = 1});
  ASSERT_FALSE(e) << e.message();
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_extra"), 70'000);
  EXPECT_EQ(Int("SELECT SUM(f_pop_day) FROM t_pop_day"), 140'000 + 7'000'000);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_extra WHERE f_pop_like = 1 AND f_pop_total = 102"), 70'000);
  EXPECT_EQ(Int("SELECT f_popularity FROM t_video WHERE f_id = 1"), 112);
}

TEST_P(PopularityLimitsTest, CountsHoldAtTheBoundsOfTheirType) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  for (int64_t view : {kMax, kMax, kMin}) {
    Error e = CountNow(*repo_, Ctx(), {.res_id = 1, .module = 1, .pop_view = view});
    ASSERT_FALSE(e) << e.message();
  }
  // The popularity, the day's value and the total rise by positive values only; the counters
  // take each increment.
  EXPECT_EQ(Int("SELECT f_popularity FROM t_video WHERE f_id = 1"), kMax);
  EXPECT_EQ(Int("SELECT f_pop_day FROM t_pop_day WHERE f_res_id = 1"), kMax);
  EXPECT_EQ(Int("SELECT f_pop_view FROM t_extra WHERE f_res_id = 1"), kMax + kMin);
  EXPECT_EQ(Int("SELECT f_pop_total FROM t_extra WHERE f_res_id = 1"), kMax);
  for (int i = 0; i < 2; ++i) {
    Error e = CountNow(*repo_, Ctx(), {.res_id = 1, .module = 1, .pop_view = kMin});
    ASSERT_FALSE(e) << e.message();
  }
  EXPECT_EQ(Int("SELECT f_pop_view FROM t_extra WHERE f_res_id = 1"), kMin);
  EXPECT_EQ(Int("SELECT f_popularity FROM t_video WHERE f_id = 1"), kMax);
  if (GetParam() == db::Dialect::kSqlite) {
    EXPECT_EQ(Int("SELECT COUNT(*) FROM t_video WHERE typeof(f_popularity) <> 'integer'"), 0);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM t_pop_day WHERE typeof(f_pop_day) <> 'integer'"), 0);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM t_extra WHERE typeof(f_pop_view) <> 'integer' OR "
                  "typeof(f_pop_total) <> 'integer'"),
              0);
  }
}

LR_ENGINE_SUITE(PopularityLimitsTest);

}  // namespace
}  // namespace lr::testing
