// The popularity count on every engine: the popularity column, the day's row and the extra row
// move together or not at all; and the popularity record as the detail views read it.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "internal/biz/app/app_usecase.h"
#include "internal/service/app/convert.h"
#include "internal/util/timeutil/date.h"
#include "tests/unit/internal/data/app/answer_now.h"
#include "tests/unit/internal/data/app/app_repo_fixture.h"

namespace lr::testing {
namespace {

namespace cmd = repo::app;

class PopularityTest : public AppRepoTest {
 protected:
  void SetUp() override {
    AppRepoTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::vector<model::Video> videos;
    for (int64_t id = 1; id <= 6; ++id) {
      model::Video v;
      v.id = id, v.name = "v", v.status = 1, v.site_id = 1, v.popularity = 10;
      v.updated_at = 5;
      videos.push_back(v);
    }
    videos[5].status = 2;  // counted whatever its status
    Put(videos);
  }

  // A day row inside today's window and an extra row for the resource.
  void Counted(int64_t res_id, int64_t module, int64_t day, int64_t total) {
    model::PopDay d;
    d.id = 900 + res_id, d.res_id = res_id, d.module = module, d.pop_day = day;
    d.created_at = util::GetZeroHourTimestamp();
    Put(std::vector<model::PopDay>{d});
    model::Extra e;
    e.id = 800 + res_id, e.res_id = res_id, e.module = module, e.pop_total = total;
    e.pop_like = 3;
    Put(std::vector<model::Extra>{e});
  }

  int64_t Popularity(int64_t id) {
    return Int("SELECT f_popularity FROM t_video WHERE f_id = ?", {id});
  }
  int64_t DayRows(int64_t res_id, int64_t module = 1) {
    return Int("SELECT COUNT(*) FROM t_pop_day WHERE f_res_id = ? AND f_module = ?",
               {res_id, module});
  }
  int64_t DaySum(int64_t res_id, int64_t module = 1) {
    return Int("SELECT SUM(f_pop_day) FROM t_pop_day WHERE f_res_id = ? AND f_module = ?",
               {res_id, module});
  }
  int64_t ExtraRows(int64_t res_id, int64_t module = 1) {
    return Int("SELECT COUNT(*) FROM t_extra WHERE f_res_id = ? AND f_module = ?",
               {res_id, module});
  }
  int64_t ExtraCol(const std::string& col, int64_t res_id, int64_t module = 1) {
    // col is one of this file's own column names, never input.
    return Int("SELECT " + col + " FROM t_extra WHERE f_res_id = ? AND f_module = ? ORDER BY f_id",
               {res_id, module});
  }
};

TEST_P(PopularityTest, OneLikeRaisesAllThreeRecords) {
  Counted(1, 1, 40, 70);
  ASSERT_FALSE(CountNow(*repo_, Ctx(), {.res_id = 1, .module = 1, .pop_like = 1}));
  EXPECT_EQ(Popularity(1), 110);
  EXPECT_EQ(Int("SELECT f_updated_at FROM t_video WHERE f_id = 1"), 5);  // not stamped
  EXPECT_EQ(DayRows(1), 1);
  EXPECT_EQ(DaySum(1), 140);
  EXPECT_EQ(ExtraRows(1), 1);
  EXPECT_EQ(ExtraCol("f_pop_like", 1), 4);
  EXPECT_EQ(ExtraCol("f_pop_total", 1), 170);

  // A withdrawn like: the counter falls, the popularity and the day's value stay.
  ASSERT_FALSE(CountNow(*repo_, Ctx(), {.res_id = 1, .module = 1, .pop_like = -1}));
  EXPECT_EQ(Popularity(1), 110);
  EXPECT_EQ(DaySum(1), 140);
  EXPECT_EQ(ExtraCol("f_pop_like", 1), 3);
  EXPECT_EQ(ExtraCol("f_pop_total", 1), 170);
}

TEST_P(PopularityTest, AFirstCountMakesTheRowsEvenWithZeros) {
  ASSERT_FALSE(CountNow(*repo_, Ctx(), {.res_id = 6, .module = 1}));
  EXPECT_EQ(Popularity(6), 10);
  EXPECT_EQ(DayRows(6), 1);
  EXPECT_EQ(DaySum(6), 0);
  EXPECT_EQ(ExtraRows(6), 1);
  EXPECT_EQ(ExtraCol("f_pop_compensated", 6), 0);

  // A view and a share of a resource without a row of its own still make its records.
  ASSERT_FALSE(
      CountNow(*repo_, Ctx(), {.res_id = 77, .module = 3, .pop_view = 2, .pop_share_count = 1}));
  EXPECT_EQ(DaySum(77, 3), 102);
  EXPECT_EQ(ExtraCol("f_pop_view", 77, 3), 2);
  EXPECT_EQ(ExtraCol("f_pop_share_count", 77, 3), 1);
  EXPECT_EQ(ExtraCol("f_pop_total", 77, 3), 102);
}

TEST_P(PopularityTest, AnEarlierDaysRowKeepsItsValue) {
  model::PopDay old;
  old.id = 5, old.res_id = 2, old.module = 1, old.pop_day = 30;
  old.created_at = util::GetZeroHourTimestamp() - 10;
  Put(std::vector<model::PopDay>{old});
  ASSERT_FALSE(CountNow(*repo_, Ctx(), {.res_id = 2, .module = 1, .pop_view = 4}));
  EXPECT_EQ(DayRows(2), 2);
  EXPECT_EQ(Int("SELECT f_pop_day FROM t_pop_day WHERE f_id = 5"), 30);
  EXPECT_EQ(DaySum(2), 34);
}

TEST_P(PopularityTest, AListCountsEachResourceOnceInFixedStatements) {
  Counted(2, 1, 40, 70);
  auto count = [&](std::vector<int64_t> ids) {
    TakeStatements();
    Error e =
        CountNow(*counted_, Ctx(), {.res_id_list = std::move(ids), .module = 1, .pop_view = 5});
    EXPECT_FALSE(e) << e.message();
    return TakeStatements();
  };
  // 2 is listed twice: it rises once.
  const int64_t three = count({1, 2, 3, 2});
  for (int64_t id : {1, 2, 3}) EXPECT_EQ(Popularity(id), 15) << id;
  EXPECT_EQ(DaySum(2), 45);
  EXPECT_EQ(DayRows(2), 1);
  EXPECT_EQ(ExtraCol("f_pop_view", 2), 5);
  for (int64_t id : {1, 3}) {
    EXPECT_EQ(DayRows(id), 1) << id;
    EXPECT_EQ(DaySum(id), 5) << id;
    EXPECT_EQ(ExtraRows(id), 1) << id;
    EXPECT_EQ(ExtraCol("f_res_id", id), id);
    EXPECT_EQ(ExtraCol("f_pop_total", id), 5) << id;
  }
  EXPECT_EQ(Popularity(4), 10);
  // Six resources, two of them new: the same statements as three.
  EXPECT_EQ(count({1, 2, 3, 4, 5, 6}), three);
  EXPECT_EQ(DaySum(5), 5);
}

TEST_P(PopularityTest, AnIdentifierWinsOverTheList) {
  ASSERT_FALSE(
      CountNow(*repo_, Ctx(), {.res_id = 1, .res_id_list = {2, 3}, .module = 1, .pop_view = 1}));
  EXPECT_EQ(Popularity(1), 11);
  EXPECT_EQ(Popularity(2), 10);
  EXPECT_EQ(DayRows(2), 0);
}

TEST_P(PopularityTest, APersonWithARole) {
  model::Person p;
  p.id = 3, p.name = "p", p.status = 1, p.site_id = 1;
  Put(std::vector<model::Person>{p});
  model::Role r;
  r.id = 4, r.name = "r", r.status = 1, r.site_id = 1;
  Put(std::vector<model::Role>{r});
  ASSERT_FALSE(CountNow(*repo_, Ctx(), {.res_id = 3, .module = 4, .pop_view = 1, .role_id = 4}));
  EXPECT_EQ(Int("SELECT f_popularity FROM t_person WHERE f_id = 3"), 1);
  EXPECT_EQ(Int("SELECT f_popularity FROM t_role WHERE f_id = 4"), 1);
  EXPECT_EQ(ExtraRows(4, 5), 1);
  EXPECT_EQ(DaySum(4, 5), 1);
  // Without a role only the person counts.
  ASSERT_FALSE(CountNow(*repo_, Ctx(), {.res_id = 3, .module = 4, .pop_view = 1}));
  EXPECT_EQ(Int("SELECT f_popularity FROM t_person WHERE f_id = 3"), 2);
  EXPECT_EQ(Int("SELECT f_popularity FROM t_role WHERE f_id = 4"), 1);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_extra WHERE f_module = 5"), 1);
}

TEST_P(PopularityTest, RefusedCountsWriteNothing) {
  struct Case {
    std::string what;
    cmd::CreateOrUpdatePopCmd c;
    std::string want;
  };
  const int64_t big = INT64_MAX / 100 + 1;
  const std::vector<Case> cases = {
      {"no identifier", {.module = 1, .pop_view = 1}, "资源ID不能为空"},
      {"no module", {.res_id = 1, .pop_view = 1}, "模块不能为空"},
      {"module 6", {.res_id = 1, .module = 6}, "模块只能为1 2 3 4 5"},
      {"a weighted like out of 64 bits",
       {.res_id = 1, .module = 1, .pop_like = big},
       "人气增量超出范围"},
      {"a sum out of 64 bits",
       {.res_id = 1, .module = 1, .pop_view = INT64_MAX, .pop_share_count = 1},
       "人气增量超出范围"},
      {"below 64 bits",
       {.res_id = 1, .module = 1, .pop_view = INT64_MIN, .pop_like = -1},
       "人气增量超出范围"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Error e = Await<void>([&](Then<void> done) {
      biz::AppUseCase(repo_).UpdatePopularity(Ctx(), c.c, std::move(done));
    });
    EXPECT_EQ(Described(e), "400 INVALID_PARAMETER " + c.want);
  }
  EXPECT_EQ(Popularity(1), 10);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_pop_day"), 0);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_extra"), 0);
}

TEST_P(PopularityTest, AFailureAtTheExtraStepRollsTheCountBack) {
  Exec("DROP TABLE t_extra");
  Error e = CountNow(*repo_, Ctx(), {.res_id = 1, .module = 1, .pop_like = 1});
  EXPECT_EQ(Described(e), "500 InternalServerErr 服务器上发生了错误");
  EXPECT_EQ(Popularity(1), 10);
  EXPECT_EQ(DayRows(1), 0);
  Error list = CountNow(*repo_, Ctx(), {.res_id_list = {1, 2}, .module = 1, .pop_view = 1});
  EXPECT_EQ(Described(list), "500 InternalServerErr 服务器上发生了错误");
  EXPECT_EQ(Popularity(2), 10);
  EXPECT_EQ(DayRows(2), 0);
  EXPECT_TRUE(Logged("查询人气失败"));
}

TEST_P(PopularityTest, AFailureAtTheDayStepIsLoggedAsSuch) {
  Exec("DROP TABLE t_pop_day");
  Error e = CountNow(*repo_, Ctx(), {.res_id = 1, .module = 1, .pop_view = 1});
  EXPECT_EQ(Described(e), "500 InternalServerErr 服务器上发生了错误");
  EXPECT_EQ(Popularity(1), 10);
  EXPECT_TRUE(Logged("更新人气日表失败"));
}

// New day rows that cannot be written (every drawn key is taken) are logged for a list too.
TEST_P(PopularityTest, DayRowsOfAListThatCannotBeWrittenAreLogged) {
  model::PopDay old;
  old.id = 500, old.res_id = 9, old.module = 1, old.created_at = 1;
  Put(std::vector<model::PopDay>{old});
  auto repo = data::NewAppRepo(data_, [] { return int64_t{500}; });
  Error e = CountNow(*repo, Ctx(), {.res_id_list = {1, 2}, .module = 1, .pop_view = 1});
  EXPECT_EQ(Described(e), "500 InternalServerErr 服务器上发生了错误");
  EXPECT_EQ(Popularity(1), 10);
  EXPECT_EQ(DayRows(1), 0);
  EXPECT_TRUE(Logged("创建人气失败"));
}

// A drawn key that a stored row holds is drawn again, inside the count's transaction, which
// stays usable on every engine.
TEST_P(PopularityTest, AKeyClashDrawsAgain) {
  model::PopDay old;
  old.id = 500, old.res_id = 9, old.module = 1, old.created_at = 1;
  Put(std::vector<model::PopDay>{old});
  model::Extra other;
  other.id = 600, other.res_id = 9, other.module = 2;
  Put(std::vector<model::Extra>{other});
  auto draws = std::make_shared<std::vector<int64_t>>(std::vector<int64_t>{
      500, 501, 600, 601,                        // the single count: day row, then extra row
      500, 502, 503, 504, 600, 605, 606, 607});  // the list of two: a clash in each insert
  auto repo = data::NewAppRepo(data_, [draws] {
    int64_t id = draws->front();
    draws->erase(draws->begin());
    return id;
  });
  ASSERT_FALSE(CountNow(*repo, Ctx(), {.res_id = 1, .module = 1, .pop_view = 1}));
  EXPECT_EQ(Int("SELECT f_res_id FROM t_pop_day WHERE f_id = 501"), 1);
  EXPECT_EQ(Int("SELECT f_res_id FROM t_extra WHERE f_id = 601"), 1);
  EXPECT_EQ(Popularity(1), 11);

  ASSERT_FALSE(CountNow(*repo, Ctx(), {.res_id_list = {2, 3}, .module = 1, .pop_view = 1}));
  // The whole insert is drawn again: nothing of the clashing try stays.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_pop_day WHERE f_id = 502"), 0);
  EXPECT_EQ(Int("SELECT f_res_id FROM t_pop_day WHERE f_id = 503"), 2);
  EXPECT_EQ(Int("SELECT f_res_id FROM t_pop_day WHERE f_id = 504"), 3);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_extra WHERE f_id = 605"), 0);
  EXPECT_EQ(Int("SELECT f_res_id FROM t_extra WHERE f_id = 606"), 2);
  EXPECT_EQ(Int("SELECT f_res_id FROM t_extra WHERE f_id = 607"), 3);
  EXPECT_TRUE(draws->empty());
}

TEST_P(PopularityTest, TheRecordAsTheDetailViewsReadIt) {
  const biz::AppUseCase uc(repo_);
  auto extra = [](int64_t id, int64_t res, int32_t switched) {
    model::Extra e;
    e.id = id, e.res_id = res, e.module = 1, e.pop_compensated = switched;
    e.pop_star = 30, e.pop_add_star = 45, e.pop_view = 7, e.pop_add_view = 1000;
    e.pop_score = 80, e.pop_add_score = 60, e.pop_like = 2, e.pop_add_like = 3;
    return e;
  };
  Put(std::vector<model::Extra>{extra(1, 10, 1), extra(2, 20, 2)});
  struct Case {
    int64_t res;
    int64_t star, score, view, like;
  };
  for (const Case& c : std::vector<Case>{{10, 45, 80, 1007, 5}, {20, 30, 80, 7, 2}}) {
    SCOPED_TRACE(c.res);
    auto row = uc.getExtra(Ctx(), c.res, 1);
    ASSERT_TRUE(row.ok()) << row.error().message();
    service::appconv::app_api::Extra reply;
    service::appconv::Fill(*row, &reply);
    const service::appconv::app_api::Extra* msg = &reply;
    EXPECT_EQ(msg->pop_star(), c.star);
    EXPECT_EQ(msg->pop_score(), c.score);
    EXPECT_EQ(msg->pop_view(), c.view);
    EXPECT_EQ(msg->pop_like(), c.like);
    EXPECT_EQ(msg->module(), 1);
    EXPECT_EQ(msg->res_id(), c.res);
  }
  auto never = uc.getExtra(Ctx(), 30, 1);
  ASSERT_FALSE(never.ok());
  EXPECT_EQ(Described(never.error()), "404 RESOURCE_NOT_FOUND 人气表不存在");
  EXPECT_FALSE(Logged("人气表不存在"));
}

// Person 0's view is refused, and so is the person view with videos that counts it: refused
// before the videos are read (here they cannot be), with no count of the role either.
TEST_P(PopularityTest, PersonZeroIsRefusedBeforeItsVideosAreRead) {
  Exec("DROP TABLE t_video_person");
  Exec("DROP TABLE t_video");
  using Groups = std::vector<biz::app::CategGroup>;
  auto groups = [&](const biz::PersonVideosQuery& q) {
    return Await<Groups>([&](Then<Groups> done) {
      biz::AppUseCase(repo_).ActorWithVideo(Ctx(), q, std::move(done));
    });
  };
  auto res = groups({.site_id = 1, .role_id = 9});
  ASSERT_FALSE(res.ok());
  EXPECT_EQ(Described(res.error()), "400 INVALID_PARAMETER 资源ID不能为空");
  EXPECT_EQ(ExtraRows(9, 5), 0);
  auto no_site = groups({.person_id = 0});
  ASSERT_FALSE(no_site.ok());
  EXPECT_EQ(Described(no_site.error()), "400 INVALID_PARAMETER 站点ID不能为空");
}

// Counts made at once, which SQLite runs in shared transactions: every acknowledged count is
// applied exactly once, and a count that fails half-way (a person counted, then its role's
// table gone) fails alone and leaves nothing of itself, while the counts beside it commit.
TEST_P(PopularityTest, ConcurrentCountsApplyEachAcknowledgedCountOnce) {
  Counted(1, 1, 40, 70);
  Counted(2, 1, 40, 70);
  Counted(3, 1, 40, 70);
  Exec("DROP TABLE t_role");
  constexpr int kThreads = 8;
  constexpr int kRounds = 15;
  std::atomic<int> singles{0}, lists{0}, roles_failed{0}, other{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int r = 0; r < kRounds; ++r) {
        switch ((t + r) % 3) {
          case 0:
            if (!CountNow(*repo_, Ctx(), {.res_id = 1, .module = 1, .pop_view = 1})) {
              ++singles;
            } else {
              ++other;
            }
            break;
          case 1:
            if (!CountNow(*repo_, Ctx(), {.res_id_list = {2, 3}, .module = 1, .pop_like = 1})) {
              ++lists;
            } else {
              ++other;
            }
            break;
          default: {
            Error e =
                CountNow(*repo_, Ctx(), {.res_id = 7, .module = 4, .pop_view = 1, .role_id = 9});
            if (Described(e) == "500 InternalServerErr 服务器上发生了错误") {
              ++roles_failed;
            } else {
              ++other;
            }
          }
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  const int single_tries = kThreads * kRounds / 3;
  if (engine() == db::Dialect::kSqlite) {
    // One writer: nothing is lost to a lock conflict.
    EXPECT_EQ(singles.load(), single_tries);
    EXPECT_EQ(lists.load(), single_tries);
  }
  EXPECT_GT(singles.load(), 0);
  EXPECT_GT(lists.load(), 0);
  EXPECT_EQ(roles_failed.load(), single_tries);
  EXPECT_EQ(other.load(), kThreads * kRounds - singles - lists - roles_failed);
  const int64_t n1 = singles.load(), n2 = lists.load();
  EXPECT_EQ(Popularity(1), 10 + n1);
  EXPECT_EQ(DaySum(1), 40 + n1);
  EXPECT_EQ(Int("SELECT SUM(f_pop_view) FROM t_extra WHERE f_res_id = 1 AND f_module = 1"), n1);
  for (int64_t id : {2, 3}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(Popularity(id), 10 + 100 * n2);
    EXPECT_EQ(DaySum(id), 40 + 100 * n2);
    EXPECT_EQ(Int("SELECT SUM(f_pop_like) FROM t_extra WHERE f_res_id = ? AND f_module = 1", {id}),
              3 + n2);
  }
  EXPECT_EQ(DayRows(7, 4), 0);
  EXPECT_EQ(ExtraRows(7, 4), 0);
}

// Counts made at once that fail at their last step: whether they ran alone or shared their
// statements with others of their batch, each fails and leaves nothing of itself.
TEST_P(PopularityTest, ConcurrentCountsThatFailLeaveNothing) {
  Exec("DROP TABLE t_extra");
  constexpr int kThreads = 8;
  constexpr int kRounds = 10;
  std::atomic<int> failed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int r = 0; r < kRounds; ++r) {
        Error e =
            (t + r) % 2 == 0
                ? CountNow(*repo_, Ctx(), {.res_id = 1, .module = 1, .pop_view = 1})
                : CountNow(*repo_, Ctx(), {.res_id_list = {1, 2}, .module = 1, .pop_view = 1});
        if (Described(e) == "500 InternalServerErr 服务器上发生了错误") ++failed;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failed.load(), kThreads * kRounds);
  EXPECT_EQ(Popularity(1), 10);
  EXPECT_EQ(Popularity(2), 10);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_pop_day"), 0);
}

// Reports that list the same five videos, each thread giving them in an order of its own, all
// at once: none fails (a deadlock between two of them is settled, not answered), and every
// total is exact.
TEST_P(PopularityTest, ListsInEveryOrderAtOnceAllCount) {
  for (int64_t id = 1; id <= 5; ++id) Counted(id, 1, 40, 70);
  const std::vector<std::vector<int64_t>> orders = {
      {1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}, {3, 1, 5, 2, 4}, {2, 5, 1, 4, 3},
      {4, 3, 2, 1, 5}, {1, 5, 2, 4, 3}, {5, 1, 4, 2, 3}, {2, 4, 1, 5, 3, 2}};
  constexpr int kRounds = 20;
  std::atomic<int> failed{0};
  std::vector<std::thread> threads;
  for (const auto& order : orders) {
    threads.emplace_back([&, order] {
      for (int r = 0; r < kRounds; ++r) {
        Error e = CountNow(*repo_, Ctx(),
                           {.res_id_list = order, .module = 1, .pop_view = 1, .pop_like = 1});
        if (e) {
          ++failed;
          ADD_FAILURE() << Described(e) << " " << e.cause();
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failed.load(), 0);
  const int64_t n = static_cast<int64_t>(orders.size()) * kRounds;
  for (int64_t id = 1; id <= 5; ++id) {
    SCOPED_TRACE(id);
    EXPECT_EQ(Popularity(id), 10 + 101 * n);
    EXPECT_EQ(DaySum(id), 40 + 101 * n);
    EXPECT_EQ(DayRows(id), 1);
    EXPECT_EQ(ExtraCol("f_pop_like", id), 3 + n);
    EXPECT_EQ(ExtraCol("f_pop_total", id), 70 + 101 * n);
  }
  EXPECT_EQ(Popularity(6), 10);
}

LR_ENGINE_SUITE(PopularityTest);

}  // namespace
}  // namespace lr::testing
