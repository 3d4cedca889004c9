// The front-end video list: filters, joins, price rules, keyword patterns, sorting, paging and
// the random draw; the single video and a video's person links.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "internal/biz/app/app_usecase.h"
#include "tests/unit/internal/data/app/answer_now.h"
#include "tests/unit/internal/data/app/app_repo_fixture.h"

namespace lr::testing {
namespace {

namespace cmd = repo::app;

// Checks the front-end video list and the single-video reads by storing small sets of rows and
// comparing the ids that come back. V builds a video that a plain query for site 1 finds; a test
// then changes the fields under study, with the video of id n at index n - 1. Put stores the rows,
// repo_ answers the command of each table entry, and Ids reduces the answer to ids, sorted where
// order is no part of the claim. The total is checked beside the rows because a page shortens the
// rows but must leave the total alone. Failures are forced by dropping the table.
std::vector<int64_t> Ids(const std::vector<model::Video>& rows) {
  std::vector<int64_t> ids;
  for (const auto& r : rows) ids.push_back(r.id);
  return ids;
}

// Takes the list by value, so the caller's ids keep the order of the answer. Both the comparisons
// with a sorted want and std::includes depend on this ascending order.
std::vector<int64_t> Sorted(std::vector<int64_t> ids) {
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Builds a free, visible video of site 1. The two times run in opposite directions: ids 1 and 2
// are created at 1001 and 1002 but updated at 1999 and 1998. Newest first therefore starts with
// the highest id and latest update first with the lowest, so a sort by the wrong one of the two
// shows as a reversed list.
model::Video V(int64_t id) {
  model::Video v;
  v.id = id;
  v.name = "v" + std::to_string(id);
  v.status = 1;
  v.site_id = 1;
  v.price_type = 1;
  v.play_url = "[]";
  v.created_at = 1000 + id;
  v.updated_at = 2000 - id;
  return v;
}

class VideoQueriesTest : public AppRepoTest {};

// One set of rows serves all the cases, so a row that one filter should find is also a decoy for
// the others. Changing a row here can shift the expected ids of several cases at once.
TEST_P(VideoQueriesTest, FiltersAndPriceRules) {
  std::vector<model::Video> rows;
  for (int64_t id = 1; id <= 12; ++id) rows.push_back(V(id));
  // The underscore of a_b stands for any one character, here the x. Video 2 holds a literal a_b,
  // so both match, and a%b finds the same two.
  rows[0].name = "axb";         // 1: a_b matches
  rows[1].actors = "a_b star";  // 2: found in the actors only
  rows[2].directors = "dir z";  // 3: found in the directors only
  // Videos 4, 5 and 6 carry the price types 2, 3 and 0. Asking for 2 must return 4 and 5, asking
  // for 1 must return none of the three, and asking for 5 must return them all along with the free
  // ones.
  rows[3].price_type = 2;       // 4
  rows[4].price_type = 3;       // 5
  rows[5].price_type = 0;       // 6: neither free nor paid
  rows[6].area_id = 9;          // 7
  rows[6].year = "2024";
  rows[6].lang = "zh";
  rows[7].categ_id = 4;  // 8
  rows[7].subcateg_id = 5;
  rows[8].status = 2;       // 9: hidden
  rows[9].site_id = 2;      // 10: another site
  rows[10].deleted_at = 1;  // 11: deleted
  // Begins with the wanted year but is not equal to it. A prefix match, or a comparison that
  // turned the text into a number, would return 12 beside 7.
  rows[11].year = "2024x";  // 12
  Put(rows);

  struct Case {
    std::string what;
    cmd::VideoListCmd c;
    std::vector<int64_t> want;  // sorted
  };
  // Designated initializers have to follow the order in which the command declares its fields, so
  // a filter added to a case must go in its proper place. In the last case three of the four
  // listed ids drop out as hidden, foreign or deleted, which shows that a list of ids does not
  // override visibility.
  const std::vector<Case> cases = {
      {"every visible video of the site", {.site_id = 1}, {1, 2, 3, 4, 5, 6, 7, 8, 12}},
      {"underscore is a wildcard; actors count", {.keyword = "a_b", .site_id = 1}, {1, 2}},
      {"percent is a wildcard", {.keyword = "a%b", .site_id = 1}, {1, 2}},
      {"directors count", {.keyword = "r z", .site_id = 1}, {3}},
      {"free", {.site_id = 1, .price_type = 1}, {1, 2, 3, 7, 8, 12}},
      {"paid keeps 2 and 3, not 0", {.site_id = 1, .price_type = 2}, {4, 5}},
      {"price type 5 filters nothing",
       {.site_id = 1, .price_type = 5},
       {1, 2, 3, 4, 5, 6, 7, 8, 12}},
      {"area, year and language exact",
       {.area_id = 9, .year = "2024", .lang = "zh", .site_id = 1},
       {7}},
      {"year is the whole text", {.year = "2024", .site_id = 1}, {7}},
      {"category and sub-category", {.category_id = 4, .sub_category_id = 5, .site_id = 1}, {8}},
      {"one left out", {.site_id = 1, .no_id = 1, .id_list = {1, 2}}, {2}},
      {"identifier list", {.site_id = 1, .id_list = {9, 10, 11, 12}}, {12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto list = repo_->VideoList(Ctx(), c.c);
    ASSERT_TRUE(list.ok()) << list.error().message();
    // This test claims only which videos match, so the order is removed before comparing; the
    // order has tests of its own below.
    EXPECT_EQ(Sorted(Ids(list->rows)), c.want);
    // No case here asks for a page, so the total must equal the number of rows.
    EXPECT_EQ(list->total, static_cast<int64_t>(c.want.size()));
  }
}

// A link filter joins another table, which raises two questions: what happens when one video has
// several links, and whether a deleted link still counts. The answers held here are one row per
// live link, also in the total, and no row for a deleted link.
TEST_P(VideoQueriesTest, JoinsKeepDuplicatesAndTestTheDeletionMark) {
  Put(std::vector<model::Video>{V(1), V(2), V(3)});
  // A deleted value of 0 makes a live link; any other value marks it as deleted, as with the 9
  // given to the link of video 3.
  auto link = [](int64_t id, int64_t video, int64_t person, int32_t type, uint64_t deleted) {
    model::VideoPerson l;
    l.id = id;
    l.video_id = video;
    l.person_id = person;
    l.type = type;
    l.site_id = 1;
    l.deleted_at = deleted;
    return l;
  };
  // Person 7 acts in and directs video 1, acts in 2; the link to 3 is deleted.
  Put(std::vector<model::VideoPerson>{link(1, 1, 7, 1, 0), link(2, 1, 7, 2, 0), link(3, 2, 7, 1, 0),
                                      link(4, 3, 7, 1, 9)});
  model::TypeRelation t1, t2;
  t1.id = 1, t1.res_id = 2, t1.type_id = 5;
  // Same type as t1 but deleted, so video 3 must stay out of the type's list although the video
  // itself is live.
  t2.id = 2, t2.res_id = 3, t2.type_id = 5, t2.deleted_at = 3;
  Put(std::vector<model::TypeRelation>{t1, t2});
  model::AlbumCollection a1;
  a1.id = 1, a1.res_id = 3, a1.album_id = 6;
  Put(std::vector<model::AlbumCollection>{a1});

  struct Case {
    std::string what;
    cmd::VideoListCmd c;
    std::vector<int64_t> want;  // in the list's order
    // Needed where a page is shorter than the matches: with limit 2, person 7 yields the rows 2
    // and 1 but a total of 3.
    int64_t total = -1;         // -1: as many as want
  };
  // Videos 1 to 3 are named v1 to v3, so the keyword v matches all of them and 1 matches only the
  // first. Person 7 has two live links to video 1, hence {1, 1} for that keyword. Person and type
  // together leave video 2, the only one with a live link of both sorts.
  const std::vector<Case> cases = {
      {"a person linked twice comes twice", {.person_id = 7, .site_id = 1}, {2, 1, 1}},
      {"type links", {.site_id = 1, .types = 5}, {2}},
      {"album members", {.site_id = 1, .album_id = 6}, {3}},
      {"no live link", {.site_id = 1, .types = 99}, {}},
      {"joins together", {.person_id = 7, .site_id = 1, .types = 5}, {2}},
      // The keyword's candidates lead; the links' duplicates stay side by side.
      {"a keyword among a person's links",
       {.person_id = 7, .keyword = "v", .site_id = 1},
       {2, 1, 1}},
      {"a keyword one link holds", {.person_id = 7, .keyword = "1", .site_id = 1}, {1, 1}},
      {"a page of them", {.limit = 2, .person_id = 7, .keyword = "v", .site_id = 1}, {2, 1}, 3},
      {"a keyword and a type", {.keyword = "v", .site_id = 1, .types = 5}, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto list = repo_->VideoList(Ctx(), c.c);
    ASSERT_TRUE(list.ok()) << list.error().message();
    EXPECT_EQ(Ids(list->rows), c.want);
    EXPECT_EQ(list->total, c.total >= 0 ? c.total : static_cast<int64_t>(c.want.size()));
    for (const auto& row : list->rows) EXPECT_EQ(row.play_url, "[]");  // the video's own columns
  }
}

// With equal sort values the id decides, and it follows the direction of the sort: higher ids
// first when descending, lower ids first when ascending. A fixed direction for the id would fail
// one of each pair of cases.
TEST_P(VideoQueriesTest, PersonAndAlbumListsBreakTiesByIdInTheSortDirection) {
  std::vector<model::Video> rows = {V(1), V(2), V(3), V(4), V(5)};
  // Removes the differing creation times that V sets, so that the id alone can order the person
  // lists.
  for (auto& r : rows) r.created_at = 1000;
  // Videos 1 and 3 tie at 5 behind video 4 at 9. By popularity the album gives 4, 3, 1, and
  // ascending the exact reverse 1, 3, 4.
  rows[0].popularity = 5, rows[2].popularity = 5, rows[3].popularity = 9;
  Put(rows);
  model::VideoPerson p1, p2, p3, p4;
  // The links are stored for videos 4, 2, 5, 4, which is neither of the expected orders. A list
  // that merely followed the link table would be noticed.
  p1.id = 1, p1.video_id = 4, p1.person_id = 7, p1.type = 1, p1.site_id = 1;
  p2.id = 2, p2.video_id = 2, p2.person_id = 7, p2.type = 1, p2.site_id = 1;
  p3.id = 3, p3.video_id = 5, p3.person_id = 7, p3.type = 1, p3.site_id = 1;
  p4.id = 4, p4.video_id = 4, p4.person_id = 7, p4.type = 2, p4.site_id = 1;
  Put(std::vector<model::VideoPerson>{p1, p2, p3, p4});
  model::AlbumCollection a1, a2, a3;
  a1.id = 1, a1.res_id = 3, a1.album_id = 6;
  a2.id = 2, a2.res_id = 1, a2.album_id = 6;
  a3.id = 3, a3.res_id = 4, a3.album_id = 6;
  Put(std::vector<model::AlbumCollection>{a1, a2, a3});

  struct Case {
    std::string what;
    cmd::VideoListCmd c;
    std::vector<int64_t> want;  // in the list's order
    int64_t total;
  };
  // The full descending person list is 5, 4, 4, 2. Offset 1 with limit 2 cuts out both rows of
  // video 4 while the total stays 4.
  const std::vector<Case> cases = {
      {"person, newest first", {.person_id = 7, .site_id = 1}, {5, 4, 4, 2}, 4},
      {"person, oldest first", {.order = "asc", .person_id = 7, .site_id = 1}, {2, 4, 4, 5}, 4},
      {"person, a middle page", {.limit = 2, .offset = 1, .person_id = 7, .site_id = 1}, {4, 4}, 4},
      {"album", {.site_id = 1, .album_id = 6}, {4, 3, 1}, 3},
      {"album by popularity", {.sort = "popularity", .site_id = 1, .album_id = 6}, {4, 3, 1}, 3},
      {"album by popularity, ascending",
       {.sort = "popularity", .order = "asc", .site_id = 1, .album_id = 6},
       {1, 3, 4},
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto list = repo_->VideoList(Ctx(), c.c);
    ASSERT_TRUE(list.ok()) << list.error().message();
    EXPECT_EQ(Ids(list->rows), c.want);
    EXPECT_EQ(list->total, c.total);
  }
}

// Runs one table of pages against three link filters, which must behave alike. Ties, a video
// linked twice, page borders and dead links are combined, because a page cut out before the dead
// rows are dropped would come out short or shifted.
TEST_P(VideoQueriesTest, LinkedPagesKeepTiesDuplicatesAndTotals) {
  // Videos 1 to 4 share a creation time, 6 is the newest; 7 is hidden, 8 of another site and 9
  // deleted. Each filter links 1, 2, 3 (twice), 4 and 6, and holds a deleted link to 5.
  std::vector<model::Video> rows = {V(1), V(2), V(3), V(4), V(5), V(6), V(7), V(8), V(9)};
  for (auto& r : rows) r.created_at = 1000;
  rows[5].created_at = 2000;
  // Videos 2 and 4 tie at 9 and videos 1 and 3 at 5, while 6 sorts below them. Descending this
  // gives 4, 2, 3, 3, 1, 6.
  rows[0].popularity = 5, rows[1].popularity = 9, rows[2].popularity = 5, rows[3].popularity = 9;
  rows[6].status = 2, rows[7].site_id = 2, rows[8].deleted_at = 4;
  Put(rows);
  struct Link {
    int64_t video;
    uint64_t deleted;
  };
  // Ten links, of which six count. The link to 5 is itself deleted though its video is live; the
  // links to 7, 8 and 9 are live though their videos must not be shown. Both sides of the join are
  // thus put to the test.
  const std::vector<Link> links = {{3, 0}, {1, 0}, {6, 0}, {2, 0}, {3, 0},
                                   {4, 0}, {5, 8}, {7, 0}, {8, 0}, {9, 0}};
  std::vector<model::TypeRelation> types;
  std::vector<model::AlbumCollection> members;
  std::vector<model::VideoPerson> persons;
  int64_t id = 0;
  // The same links go into all three tables, which is what lets a single list of wanted ids serve
  // the three filters.
  for (const Link& l : links) {
    ++id;
    model::TypeRelation t;
    t.id = id, t.res_id = l.video, t.type_id = 5, t.deleted_at = l.deleted;
    types.push_back(t);
    model::AlbumCollection a;
    a.id = id, a.res_id = l.video, a.album_id = 6, a.deleted_at = l.deleted;
    members.push_back(a);
    model::VideoPerson p;
    p.id = id, p.video_id = l.video, p.person_id = 7, p.type = 1, p.site_id = 1;
    p.deleted_at = l.deleted;
    persons.push_back(p);
  }
  Put(types);
  Put(members);
  Put(persons);

  struct Case {
    std::string what;
    cmd::VideoListCmd c;
    std::vector<int64_t> want;  // in the list's order
  };
  // Pages are cut from 6, 4, 3, 3, 2, 1 unless a sort is named. Offset 3 by popularity starts
  // between the two rows of video 3 and so must give 3, 1: a page border may fall inside a group
  // of duplicates without losing or repeating a row.
  const std::vector<Case> cases = {
      {"newest first, ties by the higher id", {.limit = 20}, {6, 4, 3, 3, 2, 1}},
      {"oldest first, ties by the lower id", {.limit = 20, .order = "asc"}, {1, 2, 3, 3, 4, 6}},
      {"most popular first", {.limit = 20, .sort = "popularity"}, {4, 2, 3, 3, 1, 6}},
      {"least popular first",
       {.limit = 20, .sort = "popularity", .order = "asc"},
       {6, 1, 3, 3, 2, 4}},
      {"latest update first", {.limit = 20, .sort = "updated_at"}, {1, 2, 3, 3, 4, 6}},
      {"first page", {.limit = 2}, {6, 4}},
      {"a page of the two duplicates", {.limit = 2, .offset = 2}, {3, 3}},
      {"a page splitting the duplicates", {.limit = 2, .offset = 3, .sort = "popularity"}, {3, 1}},
      {"a full last page", {.limit = 2, .offset = 4}, {2, 1}},
      {"a short last page", {.limit = 2, .offset = 5}, {1}},
      {"past the end", {.limit = 2, .offset = 6}, {}},
      {"one left out", {.limit = 20, .no_id = 3}, {6, 4, 2, 1}},
  };
  for (const char* filter : {"types", "album", "person"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(filter) + ": " + c.what);
      // The cases are shared by the three filters, so each turn adds its site and filter to a
      // copy.
      cmd::VideoListCmd command = c.c;
      command.site_id = 1;
      // Comparing through std::string compares the text; two plain character pointers would be
      // compared by address.
      if (filter == std::string("types")) command.types = 5;
      if (filter == std::string("album")) command.album_id = 6;
      if (filter == std::string("person")) command.person_id = 7;
      auto list = repo_->VideoList(Ctx(), command);
      ASSERT_TRUE(list.ok()) << list.error().message();
      EXPECT_EQ(Ids(list->rows), c.want);
      // Six live matches, and leaving out video 3 removes both of its rows, so 4 and not 5. The
      // total holds even for the page past the end, which has no rows.
      EXPECT_EQ(list->total, c.c.no_id == 0 ? 6 : 4);
      for (const auto& row : list->rows) EXPECT_EQ(row.play_url, "[]");  // whole rows
    }
    // The draw picks among the same matches, a video linked twice possibly twice.
    cmd::VideoListCmd draw{.limit = 4, .order = "random", .site_id = 1};
    if (filter == std::string("types")) draw.types = 5;
    if (filter == std::string("album")) draw.album_id = 6;
    if (filter == std::string("person")) draw.person_id = 7;
    auto picks = repo_->VideoList(Ctx(), draw);
    ASSERT_TRUE(picks.ok()) << picks.error().message();
    EXPECT_EQ(picks->total, 6);
    std::vector<int64_t> drawn = Sorted(Ids(picks->rows));
    ASSERT_EQ(drawn.size(), 4u) << filter;
    std::vector<int64_t> matches = {1, 2, 3, 3, 4, 6};
    // std::includes counts repeats: video 3 may be drawn twice because matches holds it twice, but
    // a third 3, or a second 1, would fail. Both ranges must be sorted for this to work.
    EXPECT_TRUE(std::includes(matches.begin(), matches.end(), drawn.begin(), drawn.end()))
        << filter;
  }
}

// The index is there for speed, so its absence may change how the rows are found but not the
// answer. Both the ordered page and the draw are tried without it.
TEST_P(VideoQueriesTest, LinkedPagesAnswerWithoutTheNarrowIndex) {
  // As in a database restored from a dump taken before the index existed.
  Put(std::vector<model::Video>{V(1), V(2), V(3)});
  model::TypeRelation t1, t2;
  t1.id = 1, t1.res_id = 1, t1.type_id = 5;
  t2.id = 2, t2.res_id = 3, t2.type_id = 5;
  Put(std::vector<model::TypeRelation>{t1, t2});
  // MySQL needs the table named when an index is dropped; the other form gives the index name
  // alone.
  Exec(engine() == db::Dialect::kMySQL ? "DROP INDEX i_lr_video_narrow ON t_video"
                                       : "DROP INDEX i_lr_video_narrow");
  for (const char* order : {"", "random"}) {
    SCOPED_TRACE(order);
    auto list = repo_->VideoList(Ctx(), {.limit = 1, .order = order, .site_id = 1, .types = 5});
    ASSERT_TRUE(list.ok()) << list.error().message();
    EXPECT_EQ(list->total, 2);
    ASSERT_EQ(list->rows.size(), 1u);
    // Only the ordered list has a certain first row, video 3 as the newer of the two. The draw may
    // return either, so just its size and total are checked.
    if (std::string(order).empty()) {
      EXPECT_EQ(list->rows[0].id, 3);
    }
  }
  // FailedReadsAnswerInternalServerErr expects this very message for a failed list. Here it must
  // be absent, so a missing index may not be reported as a failed query.
  EXPECT_FALSE(Logged("查询视频列表失败"));
}

// Covers pages beyond the first where no link table takes part. The rows must continue the order
// of the full list, and the total must not depend on the offset.
TEST_P(VideoQueriesTest, FarPagesKeepTheOrderAndTotalOfTheList) {
  // Videos 1 to 5 share a creation time, 6 is the newest; 1 to 4 are of category 3; 7 is
  // hidden, 8 of another site and 9 deleted.
  std::vector<model::Video> rows = {V(1), V(2), V(3), V(4), V(5), V(6), V(7), V(8), V(9)};
  for (auto& r : rows) r.created_at = 1000;
  rows[5].created_at = 2000;
  rows[0].popularity = 5, rows[1].popularity = 9, rows[2].popularity = 5, rows[3].popularity = 9;
  // Gives a filtered list with a total of its own, 4 instead of 6, to show that paging works on
  // the matches and not on the whole table.
  for (int i = 0; i < 4; ++i) rows[static_cast<size_t>(i)].categ_id = 3;
  rows[6].status = 2, rows[7].site_id = 2, rows[8].deleted_at = 4;
  Put(rows);
  struct Case {
    std::string what;
    cmd::VideoListCmd c;
    std::vector<int64_t> want;  // in the list's order
    int64_t total;
  };
  // By popularity the full list is 4, 2, 3, 1, 6, 5, so offset 1 with limit 3 gives 2, 3, 1.
  // Ascending it is 5, 6, 1, 3, 2, 4, and offset 3 with limit 2 gives 3, 2. The scores are all
  // equal, which leaves the id to decide.
  const std::vector<Case> cases = {
      {"newest first, ties by the higher id", {.limit = 2, .offset = 1}, {5, 4}, 6},
      {"a full last page", {.limit = 2, .offset = 4}, {2, 1}, 6},
      {"a short last page", {.limit = 2, .offset = 5}, {1}, 6},
      {"past the end", {.limit = 2, .offset = 6}, {}, 6},
      {"oldest first, ties by the lower id",
       {.limit = 3, .offset = 2, .order = "asc"},
       {3, 4, 5},
       6},
      {"most popular first", {.limit = 3, .offset = 1, .sort = "popularity"}, {2, 3, 1}, 6},
      {"least popular first",
       {.limit = 2, .offset = 3, .sort = "popularity", .order = "asc"},
       {3, 2},
       6},
      {"latest update first", {.limit = 2, .offset = 2, .sort = "updated_at"}, {3, 4}, 6},
      {"equal scores", {.limit = 2, .offset = 1, .sort = "score"}, {5, 4}, 6},
      {"one category",
       {.limit = 2, .offset = 1, .sort = "popularity", .category_id = 3},
       {2, 3},
       4},
      {"a keyword", {.limit = 2, .offset = 1, .keyword = "v"}, {5, 4}, 6},
      {"an identifier list", {.limit = 1, .offset = 1, .site_id = 1, .id_list = {1, 3, 5}}, {3}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cmd::VideoListCmd command = c.c;
    command.site_id = 1;
    auto list = repo_->VideoList(Ctx(), command);
    ASSERT_TRUE(list.ok()) << list.error().message();
    EXPECT_EQ(Ids(list->rows), c.want);
    EXPECT_EQ(list->total, c.total);
    // V derives the name from the id, so this shows that the rows come back with their columns
    // filled and that no row carries the data of another.
    for (const auto& row : list->rows) EXPECT_EQ(row.name, "v" + std::to_string(row.id));
  }
}

// An empty sort means the creation time and an empty order means descending. The values are chosen
// so that popularity and score give orders that differ from those of the two times.
TEST_P(VideoQueriesTest, SortColumnsAndDirections) {
  std::vector<model::Video> rows = {V(1), V(2), V(3)};
  rows[0].popularity = 5, rows[1].popularity = 9, rows[2].popularity = 1;
  rows[0].score = 80, rows[1].score = 70, rows[2].score = 90;
  Put(rows);
  struct Case {
    std::string sort, order;
    std::vector<int64_t> want;
  };
  const std::vector<Case> cases = {
      {"", "", {3, 2, 1}},           {"", "asc", {1, 2, 3}},
      {"updated_at", "", {1, 2, 3}}, {"popularity", "desc", {2, 1, 3}},
      {"score", "asc", {2, 1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sort + " " + c.order);
    auto list = repo_->VideoList(Ctx(), {.sort = c.sort, .order = c.order, .site_id = 1});
    ASSERT_TRUE(list.ok()) << list.error().message();
    EXPECT_EQ(Ids(list->rows), c.want);
  }
}

// Here no link repeats a video, so a draw must not repeat one either. The draw picks from at most
// 100 candidates, while the total still counts all matches.
TEST_P(VideoQueriesTest, RandomDrawsDistinctRowsAndTotalsEveryMatch) {
  std::vector<model::Video> rows;
  for (int64_t id = 1; id <= 300; ++id) rows.push_back(V(id));
  for (int64_t id = 1; id <= 7; ++id) rows[id - 1].categ_id = 3;
  Put(rows);
  struct Case {
    std::string what;
    int64_t categ;
    int32_t limit, offset;
    size_t picks;
    int64_t total;
  };
  // A limit of 0 means all candidates, which is 7 for the small category but 100 of the 300 for
  // the whole site. Offset 40 lies beyond the 7 matches and would leave nothing if it were
  // applied.
  const std::vector<Case> cases = {
      {"7 matches, limit 5", 3, 5, 0, 5, 7},
      {"7 matches, limit 0: all of them", 3, 0, 0, 7, 7},
      {"7 matches, limit 10: all of them", 3, 10, 0, 7, 7},
      {"offset plays no part", 3, 5, 40, 5, 7},
      {"300 matches, limit 0: the 100 candidates", 0, 0, 0, 100, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto list = repo_->VideoList(Ctx(), {.limit = c.limit,
                                         .offset = c.offset,
                                         .order = "random",
                                         .category_id = c.categ,
                                         .site_id = 1});
    ASSERT_TRUE(list.ok()) << list.error().message();
    EXPECT_EQ(list->rows.size(), c.picks);
    EXPECT_EQ(list->total, c.total);
    const std::vector<int64_t> ids = Ids(list->rows);
    // A set drops repeats, so equal sizes mean that no id was drawn twice.
    EXPECT_EQ(std::set<int64_t>(ids.begin(), ids.end()).size(), ids.size());
    if (c.categ == 0) {
      // The candidates are the 100 newest: ids 201 to 300.
      EXPECT_GE(*std::min_element(ids.begin(), ids.end()), 201);
    }
  }
  // With a sort column, only the best 100 by it are candidates.
  auto best =
      repo_->VideoList(Ctx(), {.limit = 50, .sort = "updated_at", .order = "random", .site_id = 1});
  ASSERT_TRUE(best.ok()) << best.error().message();
  // updated_at falls as the id rises, so the 100 latest updates belong to ids 1 to 100. By
  // creation time the candidates would have been 201 to 300, so the two pools do not overlap.
  for (int64_t id : Ids(best->rows)) EXPECT_LE(id, 100);
}

TEST_P(VideoQueriesTest, RefusalsSingleVideoAndPersonLinks) {
  std::vector<model::Video> rows = {V(1), V(2), V(3)};
  rows[1].status = 2;
  rows[2].site_id = 2;
  Put(rows);
  const biz::AppUseCase uc(repo_);
  // 501 is one above the allowed range of 0 to 500. The refusal is asked of the use case, whereas
  // the other lists in these tests go straight to the repository.
  auto bad = uc.VideoList(Ctx(), {.limit = 501, .site_id = 1});
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(Described(bad.error()), "400 INVALID_PARAMETER 列表取值条数范围: 0-500");

  auto one = repo_->MustGetVideo(Ctx(), {.id = 1, .site_id = 1});
  ASSERT_TRUE(one.ok()) << one.error().message();
  EXPECT_EQ(one->name, "v1");
  // Video 2 is hidden, 3 belongs to another site and 4 does not exist. All three get the same
  // answer, so a caller cannot tell them apart.
  for (int64_t id : {2, 3, 4}) {
    SCOPED_TRACE(id);
    auto missing = repo_->MustGetVideo(Ctx(), {.id = id, .site_id = 1});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(Described(missing.error()), "404 RESOURCE_NOT_FOUND 视频不存在");
  }
  // A video that is not found is an ordinary answer, not a failure of the server, so nothing may
  // be logged for it.
  EXPECT_FALSE(Logged("视频不存在"));
  // GetVideo hands its answer to a callback, so Await is used to get it back as a value. The id is
  // left unset, which must be refused with its own message instead of the 404 above.
  auto no_id = Await<biz::app::VideoDetail>([&](Then<biz::app::VideoDetail> done) {
    uc.GetVideo(Ctx(), {.site_id = 1}, std::move(done));
  });
  ASSERT_FALSE(no_id.ok());
  EXPECT_EQ(no_id.error().message(), "视频ID不能为空");

  model::VideoPerson l1, l2;
  l1.id = 1, l1.video_id = 2, l1.person_id = 5, l1.site_id = 1;
  l2.id = 2, l2.video_id = 2, l2.person_id = 6, l2.site_id = 2;
  Put(std::vector<model::VideoPerson>{l1, l2});
  // Only the link's own site is tested: l1 is of site 1 and returned, l2 is of site 2 and left
  // out. The status of the video plays no part.
  auto links = repo_->VideoPersonList(Ctx(), {.video_id = 2, .site_id = 1});  // a hidden video
  ASSERT_TRUE(links.ok()) << links.error().message();
  ASSERT_EQ(links->size(), 1u);
  EXPECT_EQ((*links)[0].person_id, 5);
}

TEST_P(VideoQueriesTest, FailedReadsAnswerInternalServerErr) {
  // Without the table the reads below cannot succeed. The caller must get only the general 500
  // answer, while the message about the list goes to the log.
  Exec("DROP TABLE t_video");
  auto page = repo_->VideoList(Ctx(), {.site_id = 1});
  ASSERT_FALSE(page.ok());
  EXPECT_EQ(Described(page.error()), "500 InternalServerErr 服务器上发生了错误");
  EXPECT_TRUE(Logged("查询视频列表失败"));
  auto draw = repo_->VideoList(Ctx(), {.order = "random", .site_id = 1});
  ASSERT_FALSE(draw.ok());
  EXPECT_EQ(Described(draw.error()), "500 InternalServerErr 服务器上发生了错误");
  // A lost table has to stay an error on the linked paths too, unlike the lost index above, which
  // the same two orders must survive.
  for (const char* order : {"", "random"}) {
    SCOPED_TRACE(order);
    auto joined = repo_->VideoList(Ctx(), {.limit = 20, .order = order, .site_id = 1, .types = 5});
    ASSERT_FALSE(joined.ok());
    EXPECT_EQ(Described(joined.error()), "500 InternalServerErr 服务器上发生了错误");
  }
}

// A TEST_P body runs only for an instantiated suite, so new tests in this class are picked up here
// without further registration.
LR_ENGINE_SUITE(VideoQueriesTest);

}  // namespace
}  // namespace lr::testing
