// The video repository on every engine: counts, album members, the list, the writes with their
// name copies and the delete with the rows that hang off a video.
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/data/sql_extra_repo.h"
#include "internal/data/sql_video_repo.h"
#include "tests/unit/internal/biz/catalogue/catalogue_fixture.h"

namespace lr::cataloguetest {
namespace {

// Holds builders for a video and the rows that hang off it. They return unsaved rows with plain
// defaults, mostly site 1 and module 1, so a test states just the fields it is about and stores
// the row with Add.
class VideoRepoTest : public CatalogueFixture {
 protected:
  void SetUp() override {
    CatalogueFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    repo_ = data::NewVideoRepo(data_);
  }

  // The "[]" play list counts as having no address, which the list test uses for its address
  // filter.
  model::Video Video(int64_t id, const std::string& name, int64_t site = 1) {
    model::Video v;
    v.id = id;
    v.name = name;
    v.site_id = site;
    v.status = 1;
    v.price_type = 1;
    v.play_url = "[]";
    return v;
  }

  // The creation time is a parameter because album members are listed by it, newest first. A
  // nonzero deleted value makes the link a removed one.
  model::AlbumCollection Link(int64_t album, int64_t res, int64_t order, int64_t created,
                              uint64_t deleted = 0) {
    model::AlbumCollection l;
    l.album_id = album;
    l.res_id = res;
    l.res_order = order;
    l.module = 1;
    l.res_name = "r";
    l.album_name = "a";
    l.site_id = 1;
    l.created_at = created;
    l.deleted_at = deleted;
    return l;
  }

  model::TypeRelation TypeLink(int64_t type, int64_t res, int32_t module = 1,
                               uint64_t deleted = 0) {
    model::TypeRelation t;
    t.type_id = type;
    t.res_id = res;
    t.module = module;
    t.res_name = "r";
    t.type_name = "t";
    t.deleted_at = deleted;
    return t;
  }

  // The module matters as much as the word: video and atlas keywords share one table and may carry
  // the same resource id.
  model::Keyword Word(int64_t res, const std::string& word, int32_t module = 1) {
    model::Keyword k;
    k.res_id = res;
    k.keyword = word;
    k.module = module;
    k.res_name = "r";
    k.site_id = 1;
    return k;
  }

  // The flag is 1 here, while GetVideoDetail makes up a record with flag 2 for a video that has
  // none, so a stored record cannot be mistaken for a made-up one.
  static model::Extra Record(int64_t res, int32_t module) {
    model::Extra e;
    e.res_id = res;
    e.module = module;
    e.pop_compensated = 1;
    return e;
  }

  static model::TagRelation Tag(int64_t res, int32_t module) {
    model::TagRelation t;
    t.res_id = res;
    t.module = module;
    t.res_name = "r";
    t.tag_id = 6;
    t.tag_name = "t";
    t.site_id = 1;
    return t;
  }

  // The update time 77 is a marker: the update test checks that renaming a video changes the name
  // in its roles and leaves this time alone.
  static model::Role Role(int64_t id, int64_t video, const std::string& video_name) {
    model::Role r;
    r.id = id;
    r.name = "R";
    r.video_id = video;
    r.video_name = video_name;
    r.site_id = 1;
    r.updated_at = 77;
    return r;
  }

  static model::VideoPerson PersonLink(int64_t video, int64_t person, const std::string& name,
                                       int32_t type) {
    model::VideoPerson l;
    l.video_id = video;
    l.person_id = person;
    l.person_name = name;
    l.type = type;
    l.site_id = 1;
    return l;
  }

  std::shared_ptr<repo::VideoRepo> repo_;
};

// Text filters of the count compare whole values, unlike the language filter of the list, which
// matches a part. Videos 1, 2 and 3 are live; video 4 is deleted and must not appear in a count.
TEST_P(VideoRepoTest, CountMatchesWholeTextsOfLiveVideos) {
  auto a = Video(1, "Alpha");
  a.lang = "中国";
  a.actors = "甲,乙";
  a.directors = "丙";
  a.year = "2020";
  a.area = "大陆";
  a.categ_id = 3;
  Add(a);
  auto b = Video(2, "Beta");
  b.status = 2;
  b.lang = "国";
  Add(b);
  Add(Video(3, "Alpha", 2));
  auto gone = Video(4, "Alpha");
  gone.deleted_at = 9;
  Add(gone);
  // Type 7: video 1 linked twice (one link of another module), video 2 by a deleted link,
  // video 4 (deleted) by a live one.
  Add(TypeLink(7, 1));
  Add(TypeLink(7, 1, 2));
  Add(TypeLink(7, 2, 1, 5));
  Add(TypeLink(7, 4));
  Add(TypeLink(8, 3));

  // Fields left out of a command do not filter, so the empty command gives 3. For type 7 with
  // status 2 the result is 0: video 2 has that status, but its link to the type is deleted.
  struct Case {
    const char* what;
    repo::GetVideoCountCmd cmd;
    int64_t want;
  } cases[] = {
      {"everything live", {}, 3},
      {"site", {.site_id = 1}, 2},
      {"name across sites", {.name = "Alpha"}, 2},
      {"name and site", {.site_id = 2, .name = "Alpha"}, 1},
      {"status", {.status = 2}, 1},
      {"language is a whole text", {.lang = "国"}, 1},
      {"language part matches nothing", {.lang = "中"}, 0},
      {"actors whole text", {.actor_str = "甲,乙"}, 1},
      {"actors part", {.actor_str = "甲"}, 0},
      {"directors", {.director_str = "丙"}, 1},
      {"year and area", {.year = "2020", .area = "大陆"}, 1},
      {"category", {.categ_id = 3}, 1},
      {"type counts a twice-linked video once", {.type_id = 7}, 1},
      {"type and status", {.status = 2, .type_id = 7}, 0},
      {"other type", {.site_id = 2, .type_id = 8}, 1},
  };
  for (const auto& c : cases) {
    auto n = repo_->GetVideoCount(Ctx(), c.cmd);
    ASSERT_TRUE(n.ok()) << c.what << ": " << n.error().message();
    EXPECT_EQ(*n, c.want) << c.what;
  }
}

// Members are ordered by the creation time of their link: 3000, 2000 and 1000 give videos 12, 13
// and 11. The link of video 14 is the newest of this album but removed, so it stays out.
TEST_P(VideoRepoTest, AlbumMembersNewestLinkFirstWithKeywordFilter) {
  auto a = Video(11, "A");
  a.price = 5;
  a.price_type = 2;
  a.popularity = 70;
  Add(a);
  Add(Video(12, "B"));
  Add(Video(13, "C"));
  Add(Video(14, "D"));
  Add(Link(100, 11, 1, 1000));
  Add(Link(100, 12, 9, 3000));
  Add(Link(100, 13, 5, 2000));
  Add(Link(100, 14, 2, 4000, 8));  // a removed link
  Add(Link(200, 11, 1, 5000));     // another album
  // For "hot" videos 13 and 11 remain. Video 12 has the word just under module 2, and its own
  // video keyword "hotter" is not the same whole text.
  Add(Word(11, "hot"));
  Add(Word(13, "hot"));
  Add(Word(12, "hot", 2));  // an atlas keyword on the same id
  Add(Word(12, "hotter"));

  auto all = repo_->GetVideoByAlbum(Ctx(), {.album_id = 100});
  ASSERT_TRUE(all.ok()) << all.error().message();
  std::vector<int64_t> ids;
  for (const auto& m : *all) ids.push_back(m.res_id);
  EXPECT_EQ(ids, (std::vector<int64_t>{12, 13, 11}));
  // The last element is video 11, whose link is the oldest. Its order number comes from the link,
  // while name, price and popularity come from the video row.
  const auto& first_added = all->back();
  EXPECT_EQ(first_added.name, "A");
  EXPECT_EQ(first_added.res_order, 1);
  EXPECT_EQ(first_added.price, 5);
  EXPECT_EQ(first_added.price_type, 2);
  EXPECT_EQ(first_added.popularity, 70);

  struct Case {
    const char* what;
    repo::GetVideoByAlbumCmd cmd;
    std::vector<int64_t> want;
  } cases[] = {
      {"one member", {.album_id = 100, .video_id = 13}, {13}},
      {"not a member", {.album_id = 100, .video_id = 14}, {}},
      {"keyword of the video module, whole text", {.album_id = 100, .keyword = "hot"}, {13, 11}},
      {"keyword nobody has", {.album_id = 100, .keyword = "ho"}, {}},
      {"empty album", {.album_id = 300}, {}},
  };
  for (const auto& c : cases) {
    auto got = repo_->GetVideoByAlbum(Ctx(), c.cmd);
    ASSERT_TRUE(got.ok()) << c.what << ": " << got.error().message();
    std::vector<int64_t> res;
    for (const auto& m : *got) res.push_back(m.res_id);
    EXPECT_EQ(res, c.want) << c.what;
  }
}

// A delete needs at least one live video among its ids. Id 7 is already deleted, 8 was never
// stored and the last list is empty; each fails with a text naming the ids, separated by blanks.
TEST_P(VideoRepoTest, DeleteOfNoLiveVideoFailsAndDeletesNothing) {
  auto gone = Video(7, "Gone");
  gone.deleted_at = 3;
  Add(gone);
  Add(Record(7, 1));
  Add(Word(7, "k"));
  Add(Link(100, 7, 1, 10));

  struct Case {
    std::vector<int64_t> ids;
    std::string text;
  } cases[] = {
      {{7}, "delete video err: videoId not exist, videoIds: [7]"},
      {{7, 8}, "delete video err: videoId not exist, videoIds: [7 8]"},
      {{}, "delete video err: videoId not exist, videoIds: []"},
  };
  for (const auto& c : cases) {
    Error e = repo_->DeleteVideo(Ctx(), c.ids);
    ASSERT_TRUE(e) << c.text;
    EXPECT_EQ(e.message(), c.text);
    // Code 0 means the repository sets no status here, unlike the 404 it gives for a missing video
    // in GetVideoDetail.
    EXPECT_EQ(e.code(), 0) << "no status of its own";
  }
  // The rows of id 7 must still be there after three refused deletes, which shows the check comes
  // before the companions are touched or that their removal is undone.
  EXPECT_EQ(CountWhere("t_extra", "f_res_id = 7 AND f_deleted_at = 0"), 1);
  EXPECT_EQ(CountWhere("t_keyword", "f_res_id = 7 AND f_deleted_at = 0"), 1);
  EXPECT_EQ(CountWhere("t_album_collection", "f_res_id = 7"), 1);
  EXPECT_FALSE(Logged("videoId not exist"));
}

// One live video is enough for the whole list to be handled: id 2 names no video, yet its
// video-module rows go as well. Rows of another module under a listed id stay.
TEST_P(VideoRepoTest, DeleteClearsTheVideoModuleRowsOfEveryListedId) {
  Add(Video(1, "Live"));
  // Id 1 is the live video, 2 names no video, 3 is an atlas.
  for (int64_t id : {1, 2, 3}) {
    // Ids 1 and 2 get module 1 and id 3 gets module 2, so the same delete meets rows it must take
    // and rows it must leave.
    const int32_t module = id == 3 ? 2 : 1;
    Add(Record(id, module));
    Add(Word(id, "w", module));
    Add(TypeLink(5, id, module));
    Add(Tag(id, module));
    auto link = Link(100, id, 1, 10);
    link.module = module;
    Add(link);
    // For ids 1 and 2 this row must vanish too, since the album check further down counts links
    // whether or not they are marked deleted.
    Add(Link(101, id, 1, 10, 4));  // an already removed album link
  }
  Add(PersonLink(1, 9, "P", 1));
  Add(Role(50, 1, "Live"));

  // An Error converts to true when something failed, so ASSERT_FALSE here means success.
  ASSERT_FALSE(repo_->DeleteVideo(Ctx(), {1, 2, 3}));

  EXPECT_EQ(CountWhere("t_video", "f_id = 1 AND f_deleted_at <> 0"), 1);
  for (int64_t id : {1, 2}) {
    SCOPED_TRACE(id);
    const db::Value v{id};
    EXPECT_EQ(CountWhere("t_extra", "f_res_id = ? AND f_deleted_at = 0", {v}), 0);
    // Together with the line above this tells a soft delete from a real one: no live record, but
    // the row still exists. Album links are the opposite case and leave no row.
    EXPECT_EQ(CountWhere("t_extra", "f_res_id = ?", {v}), 1) << "soft-deleted";
    EXPECT_EQ(CountWhere("t_keyword", "f_res_id = ? AND f_deleted_at = 0", {v}), 0);
    EXPECT_EQ(CountWhere("t_type_relation", "f_res_id = ? AND f_deleted_at = 0", {v}), 0);
    EXPECT_EQ(CountWhere("t_tag_relation", "f_res_id = ? AND f_deleted_at = 0", {v}), 0);
    EXPECT_EQ(CountWhere("t_album_collection", "f_res_id = ?", {v}), 0) << "gone for good";
  }
  // The atlas keeps everything but its removed album link, which is not a video's.
  const db::Value atlas{int64_t{3}};
  EXPECT_EQ(CountWhere("t_extra", "f_res_id = ? AND f_deleted_at = 0", {atlas}), 1);
  EXPECT_EQ(CountWhere("t_keyword", "f_res_id = ? AND f_deleted_at = 0", {atlas}), 1);
  EXPECT_EQ(CountWhere("t_type_relation", "f_res_id = ? AND f_deleted_at = 0", {atlas}), 1);
  EXPECT_EQ(CountWhere("t_tag_relation", "f_res_id = ? AND f_deleted_at = 0", {atlas}), 1);
  EXPECT_EQ(CountWhere("t_album_collection", "f_res_id = ? AND f_module = 2", {atlas}), 1);
  // Person links and roles stay.
  EXPECT_EQ(CountWhere("t_video_person", "f_video_id = 1 AND f_deleted_at = 0"), 1);
  EXPECT_EQ(CountWhere("t_role", "f_video_id = 1 AND f_deleted_at = 0"), 1);
}

// Deleting a video touches several tables, so a failure in one of them has to undo what was done
// in the others.
TEST_P(VideoRepoTest, DeleteIsAllOrNothing) {
  Add(Video(1, "Live"));
  Add(Word(1, "w"));
  // A later step fails: its table is gone, so the stamped video must come back.
  Exec("DROP TABLE t_album_collection");
  EXPECT_TRUE(repo_->DeleteVideo(Ctx(), {1}));
  // No row may keep a deletion stamp: the video is live again and so is its keyword.
  EXPECT_EQ(CountWhere("t_video", "f_deleted_at = 0"), 1);
  EXPECT_EQ(CountWhere("t_keyword", "f_deleted_at = 0"), 1);
  EXPECT_TRUE(Logged("t_album_collection"));
}

std::vector<int64_t> Ids(const std::vector<model::Video>& rows) {
  std::vector<int64_t> ids;
  for (const auto& r : rows) ids.push_back(r.id);
  return ids;
}

// Videos 21, 22 and 23 are the live rows of site 1. Video 24 belongs to another site, and 25 is
// deleted although its newest time and highest score would put it first in several cases.
TEST_P(VideoRepoTest, ListFiltersAndOrders) {
  const std::string with_address =
      R"([{"number":1,"urls":[{"name":"E1","url":"https://a/1","order":1}]}])";
  // A play list that has entries but no url. The address filter must look for an address inside
  // the text; checking for anything other than "[]" would take video 23 for playable.
  const std::string without_address =
      R"([{"number":1,"name":"x","urls":[{"name":"E1","order":1}]}])";
  struct Seed {
    int64_t id;
    std::string name, lang, play_url;
    int32_t score;
    int64_t popularity, updated_at, site;
    uint64_t deleted;
  } seeds[] = {
      {21, "axb", "中国", with_address, 30, 5, 100, 1, 0},
      {22, "a_b", "英国", "[]", 10, 50, 300, 1, 0},
      {23, "abc", "日本", without_address, 20, 20, 200, 1, 0},
      {24, "axb", "中国", with_address, 40, 1, 400, 2, 0},
      {25, "axb", "中国", with_address, 50, 1, 500, 1, 9},
  };
  for (const auto& sd : seeds) {
    auto v = Video(sd.id, sd.name, sd.site);
    v.lang = sd.lang;
    v.play_url = sd.play_url;
    v.score = sd.score;
    v.popularity = sd.popularity;
    v.updated_at = sd.updated_at;
    v.deleted_at = sd.deleted;
    Add(v);
  }
  // With "a_b" as keyword the underscore acts as a wildcard for one character, so "axb" matches as
  // well as "a_b", while "abc" does not. As a whole name the same text finds only 22. A sort
  // without an order ascends: popularity 5, 20, 50 gives 21, 23, 22.
  struct Case {
    const char* what;
    repo::GetVideoCmd cmd;
    std::vector<int64_t> want;
  } cases[] = {
      {"newest update first", {.site_id = 1}, {22, 23, 21}},
      {"language is a part", {.lang = "国", .site_id = 1}, {22, 21}},
      {"keyword wildcards stay", {.video_keyword = "a_b", .site_id = 1}, {22, 21}},
      {"whole name", {.name = "a_b", .site_id = 1}, {22}},
      {"with an address", {.play_url_state = 1, .site_id = 1}, {21}},
      {"without an address", {.play_url_state = 2, .site_id = 1}, {22, 23}},
      {"either", {.play_url_state = 3, .site_id = 1}, {22, 23, 21}},
      {"score ascending", {.site_id = 1, .sort = "score", .order = "asc"}, {22, 23, 21}},
      {"score descending", {.site_id = 1, .sort = "score", .order = "desc"}, {21, 23, 22}},
      {"popularity, no order", {.site_id = 1, .sort = "popularity"}, {21, 23, 22}},
      {"popularity descending",
       {.site_id = 1, .sort = "popularity", .order = "desc"},
       {22, 23, 21}},
      {"unknown sort", {.site_id = 1, .sort = "f_name", .order = "asc"}, {22, 23, 21}},
      {"one id", {.video_id = 23}, {23}},
      {"every site", {.lang = "中国"}, {24, 21}},
  };
  for (const auto& c : cases) {
    auto got = repo_->GetVideoList(Ctx(), c.cmd);
    ASSERT_TRUE(got.ok()) << c.what << ": " << got.error().message();
    EXPECT_EQ(Ids(got->videos), c.want) << c.what;
    // These cases set no limit and the results are short, so the total equals the number of rows
    // returned.
    EXPECT_EQ(got->total, static_cast<int64_t>(c.want.size())) << c.what;
  }
}

// 501 rows are one more than the default page of 500: the page is cut off while the total still
// reports the remaining row.
TEST_P(VideoRepoTest, ListLimitBelowOneReadsFiveHundred) {
  std::vector<model::Video> many;
  for (int64_t id = 1; id <= 501; ++id) many.push_back(Video(id, "v" + std::to_string(id)));
  // Writes the rows in batches of 100, five full ones and a last one with a single row, instead of
  // 501 separate inserts.
  AnyTable<model::Video> table{query::Handle(*data_->MainDB())};
  ASSERT_FALSE(table.WithContext(Ctx()).CreateInBatches(std::span<model::Video>(many), 100));
  for (int64_t limit : {0, -3}) {
    auto got = repo_->GetVideoList(Ctx(), {.limit = limit});
    ASSERT_TRUE(got.ok()) << got.error().message();
    EXPECT_EQ(got->videos.size(), 500u) << limit;
    EXPECT_EQ(got->total, 501) << limit;
  }
}

// A page that is neither empty nor full shows where the rows end, so its total is offset plus rows
// and the count query is saved. The recorded statements show which way was taken.
TEST_P(VideoRepoTest, ListTotalCountsOnlyWhenThePageIsEmptyOrFull) {
  for (int64_t id = 1; id <= 3; ++id) Add(Video(id, "v"));
  std::vector<std::string> lines;
  auto traced = Traced(&lines);
  ASSERT_TRUE(traced);
  // The repository under test runs on the traced data, while the seed rows went through the
  // fixture's own.
  auto counted = data::NewVideoRepo(traced);

  // At offset 2 one row comes back for a limit of 2, so the total is 2 + 1 = 3 with one statement.
  // At offset 5 the same sum would give 5 + 0 = 5, which is wrong, so an empty page needs the
  // count. A full page may have more rows behind it and needs it too.
  struct Case {
    int64_t offset, limit;
    size_t rows;
    int64_t total;
    int statements;
  } cases[] = {
      {0, 2, 2, 3, 2},   // full page: counted
      {2, 2, 1, 3, 1},   // the last page: offset plus its rows
      {1, 10, 2, 3, 1},  // likewise
      {5, 2, 0, 3, 2},   // empty page: counted
  };
  for (const auto& c : cases) {
    // Dropping the lines of the previous case makes the number below the statements of this call
    // alone.
    lines.clear();
    auto got = counted->GetVideoList(Ctx(), {.offset = c.offset, .limit = c.limit});
    ASSERT_TRUE(got.ok()) << got.error().message();
    EXPECT_EQ(got->videos.size(), c.rows) << c.offset << "/" << c.limit;
    EXPECT_EQ(got->total, c.total) << c.offset << "/" << c.limit;
    EXPECT_EQ(static_cast<int>(lines.size()), c.statements) << c.offset << "/" << c.limit;
  }
}

// Adds the categories and the area that writes are checked against: 10 with child 11 and removed
// child 12, 20 with child 21, and area 30. The tree has two branches so that a sub-category can
// exist and still belong to the wrong category.
class VideoWriteTest : public VideoRepoTest {
 protected:
  void SetUp() override {
    VideoRepoTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Add(Categ(10, 0, "电影"));
    Add(Categ(11, 10, "动作"));
    Add(Categ(20, 0, "剧集"));
    Add(Categ(21, 20, "古装"));
    auto gone = Categ(12, 10, "旧");
    gone.deleted_at = 4;
    Add(gone);
    model::VideoArea area;
    area.id = 30;
    area.name = "香港";
    area.site_id = 1;
    Add(area);
  }

  static model::Categ Categ(int64_t id, int64_t parent, const std::string& name) {
    model::Categ c;
    c.id = id;
    c.module = 1;
    c.parent_id = parent;
    c.name = name;
    c.site_id = parent == 0 ? id : parent;  // names must differ per site and parent
    return c;
  }
};

// A nonzero category, sub-category or area id is looked up and its name replaces the caller's; an
// unknown one refuses the add with 404. The sub-category is checked only when a category is given,
// so id 5, which no row holds, is stored with the caller's name "S" in the first case.
TEST_P(VideoWriteTest, AddChecksAndCopiesNames) {
  struct Case {
    const char* what;
    int64_t categ, sub, area;
    std::string failure{};  // empty: stored
    std::string categ_name{}, sub_name{}, area_name{};
  } cases[] = {
      {"no category: sub-category unchecked", 0, 5, 0, "", "C", "S", "自填"},
      {"names copied over the caller's", 10, 11, 30, "", "电影", "动作", "香港"},
      {"category alone", 20, 0, 0, "", "剧集", "S", "自填"},
      {"sub-category of another category", 10, 21, 0, "子分类不存在"},
      {"removed sub-category", 10, 12, 0, "子分类不存在"},
      {"unknown category", 99, 0, 0, "分类不存在"},
      {"unknown area", 0, 0, 99, "地区不存在"},
  };
  int64_t id = 100;
  // The id moves on in refused cases too, so the check for "no row under this id" cannot be met by
  // a row of an earlier case.
  for (const auto& c : cases) {
    auto v = Video(++id, c.what);
    v.categ_id = c.categ;
    v.categ_name = "C";
    v.subcateg_id = c.sub;
    v.subcateg_name = "S";
    v.area_id = c.area;
    v.area = "自填";
    v.origin = 2;
    const db::Value key{id};
    Error e = repo_->AddVideo(Ctx(), &v);
    if (!c.failure.empty()) {
      ASSERT_TRUE(e) << c.what;
      EXPECT_EQ(e.code(), 404) << c.what;
      EXPECT_EQ(e.reason(), "RESOURCE_NOT_FOUND") << c.what;
      EXPECT_EQ(e.message(), c.failure) << c.what;
      EXPECT_EQ(CountWhere("t_video", "f_id = ?", {key}), 0) << c.what;
      continue;
    }
    ASSERT_FALSE(e) << c.what << ": " << e.message();
    // AddVideo fills in the row it is given, so names and times are available to the caller
    // without reading the video again.
    EXPECT_EQ(v.categ_name, c.categ_name) << c.what << " (caller's row)";
    EXPECT_GT(v.created_at, 0) << c.what;
    EXPECT_EQ(v.created_at, v.updated_at) << c.what;
    EXPECT_EQ(Text("SELECT f_categ_name FROM t_video WHERE f_id = ?", {key}), c.categ_name);
    EXPECT_EQ(Text("SELECT f_subcateg_name FROM t_video WHERE f_id = ?", {key}), c.sub_name);
    EXPECT_EQ(Int("SELECT f_subcateg_id FROM t_video WHERE f_id = ?", {key}), c.sub);
    EXPECT_EQ(Text("SELECT f_area FROM t_video WHERE f_id = ?", {key}), c.area_name);
    EXPECT_EQ(Int("SELECT f_origin FROM t_video WHERE f_id = ?", {key}), 2);
    EXPECT_EQ(Int("SELECT f_updated_at FROM t_video WHERE f_id = ?", {key}), v.updated_at);
  }
}

// An id that a stored row already holds, live or deleted (another process drew it too), is
// drawn again inside the caller's transaction, which goes on and commits its other rows under
// the id the video was stored under. A popularity record whose drawn id is held goes the same
// way.
TEST_P(VideoWriteTest, AnIdAStoredRowHoldsIsDrawnAgainInsideTheTransaction) {
  Add(Video(700, "held"));
  auto gone = Video(701, "gone");
  gone.deleted_at = 3;
  Add(gone);
  // The record is stored under id 900 for video 700. Both transactions below offer 900 again for
  // their own record, so that id collides as well.
  model::Extra record = Record(700, 1);
  record.id = 900;
  Add(record);
  const auto extras = data::NewExtraRepo(data_);
  struct Case {
    const char* what;
    int64_t id;
  } cases[] = {{"a live row", 700}, {"a deleted row", 701}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    model::Video v = Video(c.id, std::string("over ") + c.what);
    // The video is added first because AddVideo may replace v.id, and the popularity record has to
    // point to the id that was really stored.
    Error e = data_->ExecTx(Ctx(), [&](const Ctx& tx) -> Error {
      if (Error failed = repo_->AddVideo(tx, &v)) return failed;
      model::Extra x = Record(v.id, 1);
      x.id = 900;
      return extras->AddExtra(tx, x);
    });
    ASSERT_FALSE(e) << e.message();
    EXPECT_NE(v.id, c.id);
    // Drawn ids have ten digits, from 1000000000 to 9999999999, which also keeps them apart from
    // the small ids used as seeds.
    EXPECT_GE(v.id, 1000000000);
    EXPECT_LE(v.id, 9999999999);
    const db::Value key{v.id};
    EXPECT_EQ(Text("SELECT f_name FROM t_video WHERE f_id = ?", {key}), v.name);
    // AddExtra takes the record as const, so its new id is not handed back. The row is found by
    // the video's id instead, with any id but the held 900.
    EXPECT_EQ(CountWhere("t_extra", "f_res_id = ? AND f_id <> 900", {key}), 1);
  }
  EXPECT_EQ(Text("SELECT f_name FROM t_video WHERE f_id = ?", {db::Value(int64_t{700})}), "held");
  // Four rows, deleted ones included: the two seeds 700 and 701 and one newly stored video per
  // case. A retry that left an extra row behind would raise the count.
  EXPECT_EQ(CountWhere("t_video", "f_id > 0"), 4);
  EXPECT_EQ(CountWhere("t_extra", "f_id = 900 AND f_res_id = 700"), 1);
}

// Another process commits a video under the id this transaction is about to store its own under,
// after the transaction has read (on MariaDB its snapshot no longer shows every stored row). The
// add draws again instead of failing on the key. SQLite has one writer: the other commit lands
// before the transaction starts.
TEST_P(VideoWriteTest, AnIdAnotherProcessJustCommittedIsDrawnAgain) {
  const bool one_writer = engine() == db::Dialect::kSqlite;
  constexpr int64_t kTaken = 4242424242;
  if (one_writer) Add(Video(kTaken, "theirs"));
  model::Video v = Video(kTaken, "ours");
  Error e = data_->ExecTx(Ctx(), [&](const Ctx& tx) -> Error {
    auto q = query::Use(data_->DB(tx));
    // Unscoped counts deleted rows too. The query is more than a check: it is the read that comes
    // before the other commit, which on MariaDB fixes what plain reads in this transaction can
    // see.
    auto seen = q.Video.WithContext(tx).Unscoped().Where(q.Video.ID.Eq(kTaken)).Count();
    if (!seen.ok()) return seen.TakeError();
    // EXPECT is used because a fatal ASSERT needs a function returning void, and this lambda
    // returns an Error.
    EXPECT_EQ(*seen, one_writer ? 1 : 0);
    // Has to stand between the read above and AddVideo below. Moved before the read, the other row
    // would be visible from the start and the case would be the same as on SQLite.
    if (!one_writer) Add(Video(kTaken, "theirs"));  // committed on a connection of its own
    return repo_->AddVideo(tx, &v);
  });
  ASSERT_FALSE(e) << e.message();
  EXPECT_NE(v.id, kTaken);
  // Both videos exist in the end: the other one unchanged under the contested id, this one under
  // the id written back to v.
  EXPECT_EQ(Text("SELECT f_name FROM t_video WHERE f_id = ?", {db::Value(kTaken)}), "theirs");
  EXPECT_EQ(Text("SELECT f_name FROM t_video WHERE f_id = ?", {db::Value(v.id)}), "ours");
}

// An update writes zero values as well, so a caller has to send the complete row: a field left
// empty is cleared, not kept. Site, origin and creation time are the exceptions that an update
// cannot change.
TEST_P(VideoWriteTest, UpdateWritesEveryWritableColumnAndNothingElse) {
  // A stored row with every column set, then an update whose row is empty but for its id and
  // title: every writable column becomes zero, the others keep their values.
  model::Video stored;
  const auto& table = model::Schema<model::Video>::kTable;
  // Filling the row through the schema table gives each column a nonzero value, "x" or 7, so a
  // column written as zero is noticeable. A column added to the schema later takes part without a
  // change here.
  for (size_t i = 0; i < table.columns.size(); ++i) {
    if (table.columns[i].type == model::ValueType::kText) {
      model::SetValue(stored, i, db::Value{std::string("x")});
    } else {
      model::SetValue(stored, i, db::Value{int64_t{7}});
    }
  }
  stored.id = 40;
  // The loop set this to 7, which would make the row a deleted one that the update does not find.
  stored.deleted_at = 0;
  stored.categ_id = 10;
  stored.subcateg_id = 11;
  stored.area_id = 30;
  stored.site_id = 3;
  stored.origin = 2;
  stored.created_at = 111;
  Add(stored);
  Add(Role(60, 40, "x"));
  Add(Role(61, 40, "x"));
  auto removed_role = Role(62, 40, "x");
  removed_role.deleted_at = 5;
  Add(removed_role);
  Add(Role(63, 41, "x"));

  model::Video update;
  update.id = 40;
  update.name = "New";
  // Site, origin and creation time differ from the stored 3, 2 and 111, so the comparison below
  // fails if one of them is written.
  update.site_id = 9;
  update.origin = 1;
  update.created_at = 999;
  ASSERT_FALSE(repo_->UpdateVideo(Ctx(), &update));

  auto after = Q().Video.WithContext(Ctx()).Where(Q().Video.ID.Eq(40)).First();
  ASSERT_TRUE(after.ok());
  for (size_t i = 0; i < table.columns.size(); ++i) {
    const std::string col = table.columns[i].name;
    // These columns are not zero by design: id and deletion mark are settled by the query that
    // found the live row 40, and the name is compared after the loop.
    if (col == "f_id" || col == "f_name" || col == "f_deleted_at") continue;
    if (col == "f_origin" || col == "f_site_id" || col == "f_created_at") {
      EXPECT_EQ(model::GetValue(*after, i), model::GetValue(stored, i)) << col << " kept";
    } else if (col == "f_updated_at") {
      // The time comes back in the caller's row, as with an add. The stored row had 7, so a value
      // above 111 is a freshly set one.
      EXPECT_EQ(after->updated_at, update.updated_at);
      EXPECT_GT(after->updated_at, 111);
    } else {
      EXPECT_TRUE(model::IsZero(*after, i)) << col << " written";
    }
  }
  EXPECT_EQ(after->name, "New");
  EXPECT_EQ(Text("SELECT f_video_name FROM t_role WHERE f_id = 60"), "New");
  EXPECT_EQ(Text("SELECT f_video_name FROM t_role WHERE f_id = 61"), "New");
  EXPECT_EQ(Int("SELECT f_updated_at FROM t_role WHERE f_id = 60"), 77) << "roles keep their time";
  EXPECT_EQ(Text("SELECT f_video_name FROM t_role WHERE f_id = 62"), "x") << "removed role";
  EXPECT_EQ(Text("SELECT f_video_name FROM t_role WHERE f_id = 63"), "x") << "another video";

  // An id without a live video writes no video but still renames that id's roles.
  model::Video unknown;
  unknown.id = 41;
  unknown.name = "Ghost";
  ASSERT_FALSE(repo_->UpdateVideo(Ctx(), &unknown));
  EXPECT_EQ(CountWhere("t_video", "f_id = 41"), 0);
  EXPECT_EQ(Text("SELECT f_video_name FROM t_role WHERE f_id = 63"), "Ghost");
}

// The checks must fail the update before video or roles are changed. In the last case category and
// sub-category fit and just the area is unknown, so the earlier successful lookups must leave no
// trace either.
TEST_P(VideoWriteTest, RefusedUpdateWritesNothing) {
  auto v = Video(40, "Old");
  v.categ_id = 10;
  v.categ_name = "电影";
  Add(v);
  Add(Role(60, 40, "Old"));
  struct Case {
    int64_t categ, sub, area;
    const char* failure;
  } cases[] = {
      {10, 21, 0, "子分类不存在"},
      {99, 0, 0, "分类不存在"},
      {10, 11, 99, "地区不存在"},
  };
  // The cases share one stored row without resetting it; that works because a refused update
  // leaves it as it was.
  for (const auto& c : cases) {
    auto update = Video(40, "New");
    update.categ_id = c.categ;
    update.subcateg_id = c.sub;
    update.area_id = c.area;
    Error e = repo_->UpdateVideo(Ctx(), &update);
    ASSERT_TRUE(e) << c.failure;
    EXPECT_EQ(e.message(), c.failure);
    EXPECT_EQ(e.code(), 404);
    EXPECT_EQ(Text("SELECT f_name FROM t_video WHERE f_id = 40"), "Old");
    EXPECT_EQ(Int("SELECT f_categ_id FROM t_video WHERE f_id = 40"), 10);
    EXPECT_EQ(Text("SELECT f_video_name FROM t_role WHERE f_id = 60"), "Old");
  }
}

// A video without a popularity record still gets a complete answer: the record is made up in
// memory with the video's id, module 1 and flag 2. Its id 0 tells it from a stored one.
TEST_P(VideoRepoTest, DetailWithStoredOrMadeUpRecord) {
  Add(Video(1, "Bare"));
  Add(Video(2, "Counted"));
  // The record with the higher id is stored first, so returning 800 shows a choice by lowest id
  // and not by order of insertion. The record with id 900 also has another module.
  auto second = Record(2, 2);
  second.id = 900;
  second.pop_total = 8;
  Add(second);
  auto first = Record(2, 1);
  first.id = 800;
  first.pop_total = 5;
  Add(first);
  auto gone = Video(3, "Gone");
  gone.deleted_at = 1;
  Add(gone);

  auto bare = repo_->GetVideoDetail(Ctx(), 1);
  ASSERT_TRUE(bare.ok()) << bare.error().message();
  EXPECT_EQ(bare->video.name, "Bare");
  EXPECT_EQ(bare->extra.res_id, 1);
  EXPECT_EQ(bare->extra.module, 1);
  EXPECT_EQ(bare->extra.pop_compensated, 2);
  EXPECT_EQ(bare->extra.id, 0);
  EXPECT_EQ(bare->extra.pop_add_total, 0);
  EXPECT_EQ(CountWhere("t_extra", "f_res_id = 1"), 0) << "nothing stored";

  auto counted = repo_->GetVideoDetail(Ctx(), 2);
  ASSERT_TRUE(counted.ok());
  EXPECT_EQ(counted->extra.id, 800) << "lowest record id first";
  EXPECT_EQ(counted->extra.pop_total, 5);

  // Id 3 is a deleted video and id 4 was never stored; the caller gets the same 404 for both.
  for (int64_t id : {3, 4}) {
    auto missing = repo_->GetVideoDetail(Ctx(), id);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code(), 404);
    EXPECT_EQ(missing.error().reason(), "RESOURCE_NOT_FOUND");
    EXPECT_EQ(missing.error().message(), "影片不存在");
  }
}

// GetVideoByCmd and VideoIsExist are run with the same commands and must agree. Several videos
// share the name, so the lowest live id decides which one is returned; 69 is lower than 70 but
// deleted.
TEST_P(VideoRepoTest, LookupByExactFields) {
  auto a = Video(70, "Film");
  a.categ_id = 10;
  a.year = "2001";
  Add(a);
  auto b = Video(71, "Film");
  b.categ_id = 10;
  Add(b);
  auto c = Video(72, "Film", 2);
  c.categ_id = -1;
  Add(c);
  auto gone = Video(69, "Film");
  gone.deleted_at = 2;
  Add(gone);

  // A category of -1 is a real filter value that finds video 72, so "not set" must not be tested
  // as "not above zero". With no field set at all, the lookup does not fail but returns the lowest
  // live id, 70.
  struct Case {
    const char* what;
    repo::GetVideoInfoCmd cmd;
    int64_t want;  // 0: no match
  } cases[] = {
      {"lowest id of the matches", {.name = "Film", .categ_id = 10, .site_id = 1}, 70},
      {"negative category filters", {.name = "Film", .categ_id = -1}, 72},
      {"year", {.name = "Film", .year = "2001"}, 70},
      {"nothing set: lowest live id", {}, 70},
      {"no match", {.name = "Film", .site_id = 3}, 0},
      {"category name", {.categ_name = "none"}, 0},
  };
  for (const auto& cs : cases) {
    auto got = repo_->GetVideoByCmd(Ctx(), cs.cmd);
    const bool exists = repo_->VideoIsExist(Ctx(), cs.cmd);
    if (cs.want == 0) {
      ASSERT_FALSE(got.ok()) << cs.what;
      // The lookup passes on the query layer's own error here, not the 404 with a text for the
      // user that GetVideoDetail returns.
      EXPECT_TRUE(query::IsRecordNotFound(got.error())) << cs.what;
      EXPECT_FALSE(exists) << cs.what;
      continue;
    }
    ASSERT_TRUE(got.ok()) << cs.what << ": " << got.error().message();
    EXPECT_EQ(got->id, cs.want) << cs.what;
    EXPECT_TRUE(exists) << cs.what;
  }
  EXPECT_TRUE(Logged("record not found"));
}

LR_ENGINE_SUITE(VideoRepoTest);
// The derived fixture is a suite of its own and needs its own line. It inherits the helpers of
// VideoRepoTest but does not run that suite's tests again.
LR_ENGINE_SUITE(VideoWriteTest);

}  // namespace
}  // namespace lr::cataloguetest
