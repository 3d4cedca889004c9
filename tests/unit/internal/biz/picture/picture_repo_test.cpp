// The atlas repository on every engine: the delete with the rows that hang off an atlas (and
// only an atlas), chapters, the detail, the list, the count, album members and the writes.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "internal/data/sql_picture_repo.h"
#include "internal/model/categ.h"
#include "tests/unit/internal/biz/catalogue/catalogue_fixture.h"

namespace lr::cataloguetest {
namespace {

// Calls the atlas repository directly and checks the result both through its own reads and through
// plain counts and columns in the tables. Rows are seeded past the repository except where its own
// write is under test. Module 2 marks the atlas rows in tables shared with other kinds, so a
// module 1 row with the same id shows whether a statement reaches too far. Counts with and without
// f_deleted_at = 0 tell a soft delete from a row that is really removed.
class PictureRepoTest : public CatalogueFixture {
 protected:
  void SetUp() override {
    CatalogueFixture::SetUp();
    // A skip or fatal failure in the base SetUp returns from that function alone, so it is checked
    // again here before data_ is used.
    if (IsSkipped() || HasFatalFailure()) return;
    repo_ = data::NewPictureRepo(data_);
  }

  // Builds the row without storing it, so a test can change fields first. Status 1 is what the
  // grouped counts below treat as enabled.
  model::Picture Pic(int64_t id, const std::string& name, int64_t site = 1) {
    model::Picture p;
    p.id = id;
    p.name = name;
    p.site_id = site;
    p.status = 1;
    p.price_type = 1;
    return p;
  }

  // One row of each kind that hangs off an item, for the item in the module.
  void Hang(int64_t res, int32_t module) {
    // The rows share the id and the module, the pair that the delete has to match on. No t_picture
    // row is made, so the id need not be an atlas.
    model::Extra e;
    e.res_id = res;
    e.module = module;
    Add(e);
    model::Keyword k;
    k.res_id = res;
    k.keyword = "k";
    k.module = module;
    k.res_name = "r";
    k.site_id = 1;
    Add(k);
    model::TypeRelation t;
    t.type_id = 3;
    t.res_id = res;
    t.module = module;
    t.res_name = "r";
    t.type_name = "t";
    Add(t);
    model::TagRelation g;
    g.res_id = res;
    g.module = module;
    g.res_name = "r";
    g.tag_id = 6;
    g.tag_name = "t";
    g.site_id = 1;
    Add(g);
    model::AlbumCollection l;
    l.album_id = 9;
    l.res_id = res;
    l.res_order = 1;
    l.module = module;
    l.res_name = "r";
    l.album_name = "a";
    l.site_id = 1;
    Add(l);
  }

  // Looks at every module, so it suits ids that were hung under one module alone.
  int64_t Live(const std::string& table, int64_t res) {
    return CountWhere(table, "f_res_id = ? AND f_deleted_at = 0", {db::Value(res)});
  }
  // Includes soft-deleted rows, for tables where a delete removes the row itself.
  int64_t Any(const std::string& table, int64_t res) {
    return CountWhere(table, "f_res_id = ?", {db::Value(res)});
  }

  // Numbers the urls from 1 in the order given: {"c", "d"} gives chapters 1 and 2, both with the
  // text "c". An empty list gives a command with no chapters, which clears the atlas.
  repo::EditChapterCmd Chapters(int64_t id, std::vector<std::string> urls) {
    repo::EditChapterCmd cmd;
    cmd.item_id = id;
    int64_t no = 1;
    for (auto& u : urls) cmd.chapters.push_back({u, no++, "c"});
    return cmd;
  }

  std::shared_ptr<repo::PictureRepo> repo_;
};

TEST_P(PictureRepoTest, DeleteTouchesOnlyAtlasRowsOfTheListedIds) {
  Add(Pic(11, "a"));
  Hang(11, 2);
  Hang(12, 2);  // an id in the list that is no atlas: its atlas rows go as well
  Hang(11, 1);  // a video that shares the id keeps its rows
  ASSERT_FALSE(repo_->EditChapter(Ctx(), Chapters(11, {"u1"})));
  ASSERT_FALSE(repo_->EditChapter(Ctx(), Chapters(11, {"u2"})));  // leaves a soft-deleted one

  // One live atlas in the list is enough for the call to succeed: 12 has no row in t_picture, yet
  // its hanging rows go too.
  ASSERT_FALSE(repo_->Delete(Ctx(), {11, 12}));
  EXPECT_EQ(CountWhere("t_picture", "f_id = 11 AND f_deleted_at = 0"), 0);
  for (const char* table : {"t_extra", "t_keyword", "t_type_relation", "t_tag_relation"}) {
    SCOPED_TRACE(table);
    for (int64_t id : {11, 12}) {
      EXPECT_EQ(
          CountWhere(table, "f_res_id = ? AND f_module = 2 AND f_deleted_at = 0", {db::Value(id)}),
          0);
    }
    // The row hung under module 1 survives, so the delete must filter on the module and not on the
    // id alone.
    EXPECT_EQ(CountWhere(table, "f_res_id = 11 AND f_module = 1 AND f_deleted_at = 0"), 1);
  }
  EXPECT_EQ(CountWhere("t_album_collection", "f_module = 2"), 0) << "gone for good";
  EXPECT_EQ(CountWhere("t_album_collection", "f_res_id = 11 AND f_module = 1"), 1);
  // The count has no f_deleted_at filter, so it also covers the chapter that the second edit had
  // soft-deleted.
  EXPECT_EQ(CountWhere("t_picture_chapter", "f_picture_id = 11"), 0) << "soft-deleted too";
}

// The call fails when none of the ids is a live atlas, and an empty list counts as such. The text
// lists the ids in brackets parted by spaces, as in [5 6].
TEST_P(PictureRepoTest, DeleteOfNoLiveAtlasFailsAndDeletesNothing) {
  Add(Pic(11, "a"));
  Hang(123, 2);
  struct Case {
    std::vector<int64_t> ids;
    std::string text;
  } cases[] = {
      {{123}, "delete picture err: pictureId not exist, pictureIds: [123]"},
      {{}, "delete picture err: pictureId not exist, pictureIds: []"},
      {{5, 6}, "delete picture err: pictureId not exist, pictureIds: [5 6]"},
  };
  for (const auto& c : cases) {
    Error e = repo_->Delete(Ctx(), c.ids);
    ASSERT_TRUE(e);
    EXPECT_EQ(e.message(), c.text);
    EXPECT_EQ(e.HttpStatus(), 500);
  }
  // Contrast with id 12 above: the rows of 123 stay, because no live atlas stood beside it in the
  // list. Live is used where a delete would mark the row, Any where it would remove it.
  EXPECT_EQ(Live("t_extra", 123), 1);
  EXPECT_EQ(Any("t_album_collection", 123), 1);
}

TEST_P(PictureRepoTest, ChapterEditsAndTheDetail) {
  Add(Pic(11, "a"));
  ASSERT_FALSE(repo_->EditChapter(Ctx(), Chapters(11, {"a\nb", "c"})));
  // An edit replaces the whole set of chapters instead of adding to it, so the detail shows "x"
  // alone.
  ASSERT_FALSE(repo_->EditChapter(Ctx(), Chapters(11, {"x"})));
  auto d = repo_->GetDetail(Ctx(), 11);
  ASSERT_TRUE(d.ok()) << d.error().message();
  ASSERT_EQ(d->chapters.size(), 1u);
  EXPECT_EQ(d->chapters[0].url, "x");
  // No t_extra row was seeded for 11, so the detail fills in a record with the atlas's own id and
  // module.
  EXPECT_EQ(d->extra.module, 2) << "made-up record";
  EXPECT_EQ(d->extra.pop_compensated, 2);
  EXPECT_EQ(d->extra.res_id, 11);
  // Two rows from the first edit and one from the second: replaced chapters keep their rows. The
  // url with a line break is one chapter; split in two it would make the count 4.
  EXPECT_EQ(CountWhere("t_picture_chapter", "f_picture_id = 11"), 3);

  ASSERT_FALSE(repo_->EditChapter(Ctx(), Chapters(11, {})));
  d = repo_->GetDetail(Ctx(), 11);
  ASSERT_TRUE(d.ok());
  EXPECT_TRUE(d->chapters.empty());

  auto missing = repo_->GetDetail(Ctx(), 99);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().HttpStatus(), 404);
  EXPECT_EQ(missing.error().message(), "图集不存在");
}

TEST_P(PictureRepoTest, ListFiltersSortsAndPages) {
  auto a = Pic(1, "ab_c");
  a.popularity = 5;
  a.updated_at = 30;
  auto b = Pic(2, "abxc");
  b.popularity = 9;
  b.updated_at = 10;
  auto c = Pic(3, "zz");
  c.popularity = 1;
  c.updated_at = 20;
  // Same name as atlas 1 but in site 2, so it would turn up in the name and keyword cases if the
  // site filter were lost.
  auto other = Pic(4, "ab_c", 2);
  for (auto& p : {a, b, c, other}) Add(p);

  // Sets the site on its own copy of the command, so the cases below need not name it.
  auto ids = [&](repo::ChapteredListCmd cmd) {
    cmd.site_id = 1;
    auto list = repo_->GetList(Ctx(), cmd);
    EXPECT_TRUE(list.ok());
    std::vector<int64_t> out;
    for (auto& p : list->items) out.push_back(p.id);
    return out;
  };
  // Update times 30, 20 and 10 give 1, 3, 2, and popularity 9, 5 and 1 gives 2, 1, 3. The order
  // word is matched by exact case, so "DESC" falls back to ascending. The keyword "b_c" also finds
  // "abxc", since the underscore stands for any one character, while the name filter takes "ab_c"
  // literally.
  struct Case {
    const char* label;
    repo::ChapteredListCmd cmd;
    std::vector<int64_t> want;
  } cases[] = {
      {"newest update first", {}, {1, 3, 2}},
      {"popularity desc", {.sort = "popularity", .order = "desc"}, {2, 1, 3}},
      {"popularity DESC is ascending", {.sort = "popularity", .order = "DESC"}, {3, 1, 2}},
      {"created_at sorts by update", {.sort = "created_at"}, {1, 3, 2}},
      {"underscore is a wildcard", {.keyword = "b_c"}, {1, 2}},
      {"name is exact", {.name = "ab_c"}, {1}},
  };
  for (const auto& cs : cases) EXPECT_EQ(ids(cs.cmd), cs.want) << cs.label;

  auto page = repo_->GetList(Ctx(), {.site_id = 1, .offset = 2, .limit = 10});
  ASSERT_TRUE(page.ok());
  // The total ignores offset and limit: site 1 has three atlases whatever slice is asked for.
  EXPECT_EQ(page->total, 3);
}

TEST_P(PictureRepoTest, CountByTypeSiteAndWholeTexts) {
  auto a = Pic(1, "n");
  a.author = "au";
  Add(a);
  auto b = Pic(2, "n");
  b.status = 2;
  Add(b);
  model::TypeRelation t;
  t.type_id = 7;
  t.res_id = 1;
  t.module = 2;
  Add(t);
  // A field left unset does not filter, so the empty command counts both atlases whatever their
  // status. Texts must match whole: author "a" does not find "au". A type without relations counts
  // 0 and is no error.
  struct Case {
    repo::ContentCountCmd cmd;
    int64_t want;
  } cases[] = {
      {{}, 2},
      {{.site_id = 1, .status = 1}, 1},
      {{.type_id = 7}, 1},
      {{.type_id = 8}, 0},
      {{.author = "a"}, 0},
      {{.author = "au", .name = "n"}, 1},
  };
  for (const auto& c : cases) {
    auto n = repo_->GetCount(Ctx(), c.cmd);
    ASSERT_TRUE(n.ok());
    EXPECT_EQ(*n, c.want);
  }
}

TEST_P(PictureRepoTest, AlbumMembersNewestFirstWithKeyword) {
  Add(Pic(1, "one"));
  Add(Pic(2, "two"));
  for (int64_t id : {1, 2}) {
    model::AlbumCollection l;
    l.album_id = 9;
    l.res_id = id;
    // Atlas 2 gets the higher order and, below, the later creation time (102 against 101), so it
    // is expected first.
    l.res_order = id;
    l.module = 2;
    l.created_at = 100 + id;
    Add(l);
  }
  model::Keyword k;
  k.res_id = 1;
  k.keyword = "kw";
  k.module = 2;
  Add(k);
  auto all = repo_->GetByAlbum(Ctx(), {.album_id = 9});
  ASSERT_TRUE(all.ok());
  ASSERT_EQ(all->size(), 2u);
  EXPECT_EQ((*all)[0].res_id, 2);
  // The link rows carry no res_name, so this name has to come from the atlas itself.
  EXPECT_EQ((*all)[0].name, "two");
  auto kw = repo_->GetByAlbum(Ctx(), {.album_id = 9, .keyword = "kw"});
  ASSERT_TRUE(kw.ok());
  ASSERT_EQ(kw->size(), 1u);
  EXPECT_EQ((*kw)[0].res_id, 1);
  // "k" is only the start of the stored "kw"; the keyword must match whole, and no match gives an
  // empty list, not an error.
  auto none = repo_->GetByAlbum(Ctx(), {.album_id = 9, .keyword = "k"});
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
}

TEST_P(PictureRepoTest, WritesCheckCategoriesAndKeepSiteAndCreation) {
  // Two top categories, 50 and 60, and one subcategory, 51, whose parent is 50.
  for (auto [id, name, parent] :
       {std::tuple<int64_t, const char*, int64_t>{50, "C", 0}, {51, "S", 50}, {60, "D", 0}}) {
    model::Categ c;
    c.id = id;
    c.name = name;
    c.parent_id = parent;
    c.module = 2;
    c.site_id = 1;
    c.status = 1;
    Add(c);
  }
  auto p = Pic(1, "x");
  p.categ_id = 50;
  p.subcateg_id = 51;
  ASSERT_FALSE(repo_->Add(Ctx(), &p));
  // The atlas was given ids alone; the write looks up the name in the category row and stores it.
  EXPECT_EQ(Text("SELECT f_subcateg_name FROM t_picture WHERE f_id = 1"), "S");

  auto wrong = Pic(2, "y");
  // Both ids exist, so a check of each by itself would pass. The parent of 51 is 50 and not 60,
  // which is why the write is refused and no row is left.
  wrong.categ_id = 60;
  wrong.subcateg_id = 51;  // under another category
  Error e = repo_->Add(Ctx(), &wrong);
  ASSERT_TRUE(e);
  EXPECT_EQ(e.message(), "子分类不存在");
  EXPECT_EQ(CountWhere("t_picture", "f_id = 2"), 0);

  // A creation time that no clock would give now, so an update that rewrote it would show.
  Exec("UPDATE t_picture SET f_created_at = 7 WHERE f_id = 1");
  // Asks for site 9, status 0 and no category. The site is ignored, but the zeros are written: the
  // update does not take a zero to mean "leave as it is".
  auto upd = Pic(1, "z", 9);
  upd.status = 0;
  ASSERT_FALSE(repo_->Update(Ctx(), &upd));
  EXPECT_EQ(Text("SELECT f_name FROM t_picture WHERE f_id = 1"), "z");
  EXPECT_EQ(Int("SELECT f_status FROM t_picture WHERE f_id = 1"), 0);
  EXPECT_EQ(Int("SELECT f_site_id FROM t_picture WHERE f_id = 1"), 1);
  EXPECT_EQ(Int("SELECT f_created_at FROM t_picture WHERE f_id = 1"), 7);
  EXPECT_EQ(Int("SELECT f_categ_id FROM t_picture WHERE f_id = 1"), 0);
}

TEST_P(PictureRepoTest, GroupedCountsByTypeAndCategory) {
  // Atlas 1 is enabled in 50/51, 2 is the same but deleted, 3 is disabled in 50 without a
  // subcategory, and 4 is enabled in 60.
  for (int64_t id = 1; id <= 4; ++id) {
    auto p = Pic(id, "p" + std::to_string(id));
    p.categ_id = id <= 3 ? 50 : 60;
    p.subcateg_id = id <= 2 ? 51 : 0;
    p.status = id == 3 ? 2 : 1;
    if (id == 2) p.deleted_at = 9;  // gone: counted nowhere
    Add(p);
    model::TypeRelation t;
    t.type_id = 7;
    t.res_id = id;
    t.module = 2;
    Add(t);
  }
  auto by_type = repo_->CountEnabledByType(Ctx(), {7, 8});
  ASSERT_TRUE(by_type.ok()) << by_type.error().message();
  // Atlases 1 and 4 remain of the four with type 7. Type 8 has no entry at all, so a caller must
  // read a missing key as zero.
  EXPECT_EQ(*by_type, (std::map<int64_t, int64_t>{{7, 2}})) << "enabled, live atlases only";
  auto by_categ = repo_->CountByCateg(Ctx(), {50, 60, 70}, {51});
  ASSERT_TRUE(by_categ.ok()) << by_categ.error().message();
  // Category 50 counts atlases 1 and 3, since status does not matter here; 70 is left out of the
  // map. Subcategory 51 counts atlas 1 alone, as 2 is deleted.
  EXPECT_EQ(by_categ->categ, (std::map<int64_t, int64_t>{{50, 2}, {60, 1}})) << "any status";
  EXPECT_EQ(by_categ->subcateg, (std::map<int64_t, int64_t>{{51, 1}}));
}

LR_ENGINE_SUITE(PictureRepoTest);

}  // namespace
}  // namespace lr::cataloguetest
