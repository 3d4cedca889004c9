// The videos of several categories or albums read at once: each group as the single list reads
// it (rows, their order and total), with ties, short, full and empty groups, in a fixed number
// of statements.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "internal/biz/app/app_usecase.h"
#include "internal/service/app/convert.h"
#include "tests/unit/internal/data/app/app_repo_fixture.h"

namespace lr::testing {
namespace {

namespace cmd = repo::app;
namespace app_api = service::appconv::app_api;

model::Video V(int64_t id, int64_t categ, int64_t created) {
  model::Video v;
  v.id = id;
  v.name = "v" + std::to_string(id);
  v.categ_id = categ;
  v.status = 1;
  v.site_id = 1;
  v.play_url = "[{\"n\":" + std::to_string(id) + "}]";
  v.popularity = 100 - id;
  v.created_at = created;
  v.updated_at = 5000 + id;
  return v;
}

model::AlbumCollection Link(int64_t id, int64_t album, int64_t video) {
  model::AlbumCollection l;
  l.id = id;
  l.album_id = album;
  l.res_id = video;
  return l;
}

// A list as the reply carries it.
std::string Reply(cmd::List<model::Video> list) {
  return service::appconv::ListOf<app_api::VideoList>(std::move(list)).DebugString();
}

std::vector<int64_t> Ids(const cmd::List<model::Video>& list) {
  std::vector<int64_t> ids;
  for (const auto& r : list.rows) ids.push_back(r.id);
  return ids;
}

class VideoGroupsTest : public AppRepoTest {
 protected:
  void SetUp() override {
    AppRepoTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Category 10: five videos, three created in the same second; 20: two; 30: three; 40 none.
    std::vector<model::Video> rows = {
        V(1, 10, 1000),  V(2, 10, 1000),  V(3, 10, 1000), V(4, 10, 1001), V(5, 10, 999),
        V(6, 20, 1000),  V(7, 20, 1002),  V(8, 30, 1003), V(9, 30, 1003), V(10, 30, 1004),
        V(11, 10, 2000), V(12, 10, 2000), V(13, 10, 2000)};
    rows[10].status = 2;      // 11: disabled
    rows[11].deleted_at = 7;  // 12: deleted
    rows[12].site_id = 2;     // 13: another site
    Put(rows);
    // Album 100: 1-4 with 2 linked twice, a deleted link to 5, links to the hidden 11-13;
    // album 200: one video; album 300 none.
    std::vector<model::AlbumCollection> links = {
        Link(1, 100, 1), Link(2, 100, 2), Link(3, 100, 3),  Link(4, 100, 4),  Link(5, 100, 2),
        Link(6, 100, 5), Link(7, 200, 6), Link(8, 100, 11), Link(9, 100, 12), Link(10, 100, 13)};
    links[5].deleted_at = 3;
    Put(links);
  }
};

// A single list leaves the order of equal creation times to the engine's plan (MariaDB's
// small-table sort keeps them by ascending id); the grouped read settles them as the video
// indexes keep them, the higher id first. So each group must be the single list's rows in that
// order: its whole group (limit 0) sorted so and cut at the limit, with the limited list's
// total and creation times.
cmd::List<model::Video> Settled(cmd::List<model::Video> all, const cmd::List<model::Video>& page,
                                int32_t limit) {
  std::stable_sort(all.rows.begin(), all.rows.end(), [](const auto& a, const auto& b) {
    return a.created_at != b.created_at ? a.created_at > b.created_at : a.id > b.id;
  });
  if (limit > 0 && all.rows.size() > static_cast<size_t>(limit)) all.rows.resize(limit);
  all.total = page.total;
  return all;
}

std::vector<int64_t> Times(const cmd::List<model::Video>& list) {
  std::vector<int64_t> times;
  for (const auto& r : list.rows) times.push_back(r.created_at);
  return times;
}

TEST_P(VideoGroupsTest, EachGroupAsItsOwnListReadsIt) {
  const std::vector<int64_t> categs = {30, 10, 40, 20};
  const std::vector<int64_t> albums = {300, 100, 200};
  auto single = [&](cmd::VideoListCmd c, const cmd::List<model::Video>& got) {
    auto page = repo_->VideoList(Ctx(), c);
    ASSERT_TRUE(page.ok()) << page.error().message();
    const int32_t limit = c.limit;
    c.limit = 0;
    auto all = repo_->VideoList(Ctx(), c);
    ASSERT_TRUE(all.ok()) << all.error().message();
    EXPECT_EQ(Times(got), Times(*page));
    EXPECT_EQ(Reply(got), Reply(Settled(std::move(*all), *page, limit)));
  };
  for (int32_t limit : {0, 1, 2, 3, 4}) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    auto by_categ = repo_->CategoryVideoLists(Ctx(), {.limit = limit, .site_id = 1, .ids = categs});
    ASSERT_TRUE(by_categ.ok()) << by_categ.error().message();
    ASSERT_EQ(by_categ->size(), categs.size());
    for (size_t i = 0; i < categs.size(); ++i) {
      SCOPED_TRACE("category " + std::to_string(categs[i]));
      single({.limit = limit, .category_id = categs[i], .site_id = 1}, (*by_categ)[i]);
    }
    auto by_album = repo_->AlbumVideoLists(Ctx(), {.limit = limit, .site_id = 1, .ids = albums});
    ASSERT_TRUE(by_album.ok()) << by_album.error().message();
    ASSERT_EQ(by_album->size(), albums.size());
    for (size_t i = 0; i < albums.size(); ++i) {
      SCOPED_TRACE("album " + std::to_string(albums[i]));
      single({.limit = limit, .site_id = 1, .album_id = albums[i]}, (*by_album)[i]);
    }
  }
}

TEST_P(VideoGroupsTest, TiesGoToTheHigherIdAndTotalsCountEveryMatch) {
  auto lists = repo_->CategoryVideoLists(Ctx(), {.limit = 3, .site_id = 1, .ids = {10, 20, 40}});
  ASSERT_TRUE(lists.ok()) << lists.error().message();
  ASSERT_EQ(lists->size(), 3u);
  EXPECT_EQ(Ids((*lists)[0]), (std::vector<int64_t>{4, 3, 2}));  // 1 is cut among its equals
  EXPECT_EQ((*lists)[0].total, 5);
  EXPECT_EQ(Ids((*lists)[1]), (std::vector<int64_t>{7, 6}));
  EXPECT_EQ((*lists)[1].total, 2);
  EXPECT_TRUE((*lists)[2].rows.empty());
  EXPECT_EQ((*lists)[2].total, 0);

  // The album's twice-linked video comes twice and counts twice; a group named twice answers
  // twice.
  auto albums = repo_->AlbumVideoLists(Ctx(), {.limit = 4, .site_id = 1, .ids = {100, 100}});
  ASSERT_TRUE(albums.ok()) << albums.error().message();
  ASSERT_EQ(albums->size(), 2u);
  EXPECT_EQ(Ids((*albums)[0]), (std::vector<int64_t>{4, 3, 2, 2}));
  EXPECT_EQ((*albums)[0].total, 5);
  EXPECT_EQ(Reply((*albums)[0]), Reply((*albums)[1]));
}

TEST_P(VideoGroupsTest, StatementsDoNotGrowWithTheGroups) {
  struct Case {
    const char* what;
    std::vector<int64_t> few, many;
    int32_t limit;
    int64_t statements;
  };
  const std::vector<Case> cases = {
      {"a full group is counted", {10, 40}, {10, 20, 30, 40, 50, 60}, 2, 2},
      {"short groups are their own totals", {20, 40}, {20, 30, 40, 50, 60, 70}, 4, 1},
      {"no limit", {10, 40}, {10, 20, 30, 40, 50, 60}, 0, 1},
  };
  for (const Case& c : cases) {
    for (const auto* ids : {&c.few, &c.many}) {
      TakeStatements();
      ASSERT_TRUE(
          counted_->CategoryVideoLists(Ctx(), {.limit = c.limit, .site_id = 1, .ids = *ids}).ok());
      EXPECT_EQ(TakeStatements(), c.statements) << c.what << ", " << ids->size() << " categories";
      ASSERT_TRUE(
          counted_->AlbumVideoLists(Ctx(), {.limit = c.limit, .site_id = 1, .ids = *ids}).ok());
      EXPECT_LE(TakeStatements(), 2) << c.what << ", " << ids->size() << " albums";
    }
  }
  // No group reads nothing and checks nothing.
  ASSERT_TRUE(counted_->CategoryVideoLists(Ctx(), {.limit = 900}).ok());
  EXPECT_EQ(TakeStatements(), 0);
}

TEST_P(VideoGroupsTest, RefusalsAndFailuresAreThoseOfTheList) {
  // The groups are refused by the use case, which reads them for the home page: category 10 and
  // album 100 stand there. (A view without a site is refused before any group.)
  model::Categ categ;
  categ.id = 10, categ.module = 1, categ.status = 1, categ.site_id = 1, categ.position = 2;
  Put(std::vector<model::Categ>{categ});
  model::Album album;
  album.id = 100, album.module = 1, album.status = 1, album.site_id = 1, album.position = 2;
  Put(std::vector<model::Album>{album});
  const biz::AppUseCase uc(repo_);
  HeldList<model::Video> latest, hot;
  auto big = uc.VideoRecommend(Ctx(), {.site_id = 1, .category_video_limit = 501}, latest, hot);
  ASSERT_FALSE(big.ok());
  auto one = uc.VideoList(Ctx(), {.limit = 501, .category_id = 10, .site_id = 1});
  ASSERT_FALSE(one.ok());
  EXPECT_EQ(Described(big.error()), Described(one.error()));
  auto big_albums = uc.VideoRecommend(Ctx(), {.site_id = 1, .album_video_limit = 501}, latest, hot);
  ASSERT_FALSE(big_albums.ok());
  auto one_album = uc.VideoList(Ctx(), {.limit = 501, .site_id = 1, .album_id = 100});
  ASSERT_FALSE(one_album.ok());
  EXPECT_EQ(Described(big_albums.error()), Described(one_album.error()));

  Exec("DROP TABLE t_album_collection");
  auto failed = repo_->AlbumVideoLists(Ctx(), {.limit = 5, .site_id = 1, .ids = {100}});
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(Described(failed.error()), "500 InternalServerErr 服务器上发生了错误");
  EXPECT_TRUE(Logged("查询视频列表失败"));
}

LR_ENGINE_SUITE(VideoGroupsTest);

}  // namespace
}  // namespace lr::testing
