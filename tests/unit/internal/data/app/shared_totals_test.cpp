// The totals of the home pages: every list answers the exact number of its matches as the rows
// stand when it is asked (rows added, deleted, hidden or moved to another site since the last
// request), the lists of one request that share a condition share one count, and lists of
// other conditions, and other requests, count their own.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/base/count_memo.h"
#include "internal/biz/app/app_usecase.h"
#include "tests/unit/internal/data/app/app_repo_fixture.h"

namespace lr::testing {
namespace {

namespace cmd = repo::app;

template <class R>
R Row(int64_t id, int64_t site = 1) {
  R r;
  r.id = id;
  r.name = "r" + std::to_string(id);
  r.status = 1;
  r.site_id = site;
  r.price_type = id % 2 == 0 ? 1 : 2;  // the even ones free
  r.created_at = 1000 + id;
  r.updated_at = 3000 - id;
  r.popularity = id % 4;
  return r;
}

model::Video V(int64_t id, int64_t site = 1) {
  model::Video v = Row<model::Video>(id, site);
  v.play_url = "[]";
  return v;
}

class SharedTotalsTest : public AppRepoTest {
 protected:
  // The whole-list counts over table among the statements run through counted_ since the last
  // call (a grouped count is no such count).
  int64_t CountsOver(const std::string& table) {
    int64_t n = 0;
    for (const std::string& sql : TakeStatementTexts()) {
      const std::string head = "SELECT COUNT(*) FROM ";
      const size_t at = sql.find(head);
      if (at == std::string::npos) continue;
      const std::string rest = sql.substr(at + head.size(), table.size() + 2);
      if (rest.substr(1, table.size()) == table && rest.back() == rest.front()) ++n;
    }
    return n;
  }

  struct HomeLists {
    biz::app::List<model::Video> latest, hot;
  };

  Result<HomeLists> Home(int32_t latest, int32_t hot) {
    TakeStatementTexts();
    HeldList<model::Video> latest_out, hot_out;
    auto view = biz::AppUseCase(counted_).VideoRecommend(
        Ctx(), {.site_id = 1, .latest_limit = latest, .hot_limit = hot}, latest_out, hot_out);
    if (!view.ok()) return view.TakeError();
    return HomeLists{std::move(latest_out.list), std::move(hot_out.list)};
  }
};

TEST_P(SharedTotalsTest, HomeListsAnswerTheExactTotalOfEachRequest) {
  std::vector<model::Video> rows;
  for (int64_t id = 1; id <= 7; ++id) rows.push_back(V(id));
  rows.push_back(V(8, 2));  // another site
  rows.push_back(V(9));
  rows.back().status = 2;  // hidden
  rows.push_back(V(10));
  rows.back().deleted_at = 99;  // deleted
  Put(rows);

  struct Step {
    std::string what;
    std::function<void()> change;
    int64_t total;
  };
  const std::vector<Step> steps = {
      {"the site's visible videos", [] {}, 7},
      {"two added",
       [&] {
         Put(std::vector<model::Video>{V(11), V(12)});
       },
       9},
      {"one deleted", [&] { Exec("UPDATE t_video SET f_deleted_at = 5 WHERE f_id = 1"); }, 8},
      {"one hidden", [&] { Exec("UPDATE t_video SET f_status = 2 WHERE f_id = 2"); }, 7},
      {"one moved to another site",
       [&] { Exec("UPDATE t_video SET f_site_id = 2 WHERE f_id = 3"); }, 6},
      {"another site's video added", [&] { Put(std::vector<model::Video>{V(13, 2)}); }, 6},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    auto home = Home(3, 3);
    ASSERT_TRUE(home.ok()) << home.error().message();
    EXPECT_EQ(home->latest.rows.size(), 3u);
    EXPECT_EQ(home->hot.rows.size(), 3u);
    EXPECT_EQ(home->latest.total, step.total);
    EXPECT_EQ(home->hot.total, step.total);
    EXPECT_EQ(CountsOver("t_video"), 1) << "one count for both lists, none kept from before";
    // A list page of its own counts the same rows.
    auto page = biz::AppUseCase(counted_).VideoList(Ctx(), {.limit = 2, .site_id = 1});
    ASSERT_TRUE(page.ok()) << page.error().message();
    EXPECT_EQ(page->total, step.total);
  }

  // Lists that end within their page are their own total and count nothing; a page that holds
  // every row of one list and not of the other counts for the full one.
  struct Limits {
    int32_t latest, hot;
    int64_t counts;
  };
  for (const Limits& l : {Limits{10, 10, 0}, Limits{10, 2, 1}, Limits{0, 2, 1}, Limits{0, 0, 0}}) {
    SCOPED_TRACE(std::to_string(l.latest) + "/" + std::to_string(l.hot));
    auto home = Home(l.latest, l.hot);
    ASSERT_TRUE(home.ok()) << home.error().message();
    EXPECT_EQ(home->latest.total, 6);
    EXPECT_EQ(home->hot.total, 6);
    EXPECT_EQ(CountsOver("t_video"), l.counts);
  }
}

TEST_P(SharedTotalsTest, OneCountPerConditionOfARequest) {
  std::vector<model::Article> articles;
  for (int64_t id = 1; id <= 9; ++id) articles.push_back(Row<model::Article>(id));
  Put(articles);
  std::vector<model::Video> videos;
  for (int64_t id = 1; id <= 5; ++id) videos.push_back(V(id));
  videos.push_back(V(6, 2));
  Put(videos);
  const biz::AppUseCase uc(counted_);

  // The hot and latest articles share their condition; the free ones have their own.
  TakeStatementTexts();
  auto articles_home = uc.ArticleRecommend(Ctx(), 1, 2, 2, 2, 0);
  ASSERT_TRUE(articles_home.ok()) << articles_home.error().message();
  EXPECT_EQ(articles_home->hot.total, 9);
  EXPECT_EQ(articles_home->latest.total, 9);
  EXPECT_EQ(articles_home->free.total, 4);
  EXPECT_EQ(CountsOver("t_article"), 2);

  // Two requests count twice.
  for (int i = 0; i < 2; ++i) {
    auto home = Home(2, 2);
    ASSERT_TRUE(home.ok()) << home.error().message();
    EXPECT_EQ(home->hot.total, 5);
    EXPECT_EQ(CountsOver("t_video"), 1);
  }

  // Under one shared context the same statement with other values is another count.
  const Ctx shared = SharingCounts(Ctx());
  auto one = counted_->VideoList(shared, {.limit = 1, .site_id = 1});
  auto two = counted_->VideoList(shared, {.limit = 1, .site_id = 2});
  auto one_again = counted_->VideoList(shared, {.limit = 1, .sort = "popularity", .site_id = 1});
  ASSERT_TRUE(one.ok() && two.ok() && one_again.ok());
  EXPECT_EQ(one->total, 5);
  EXPECT_EQ(two->total, 1);
  EXPECT_EQ(one_again->total, 5);
  EXPECT_EQ(CountsOver("t_video"), 2);
}

LR_ENGINE_SUITE(SharedTotalsTest);

}  // namespace
}  // namespace lr::testing
