// The article repository on every engine: what it writes and reads differently from the atlas
// repository (the 19 written columns, the chapter text in f_url, module 3 in the made-up
// popularity record and the keyword filter, the delete's text) and that its delete touches only
// article rows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "internal/data/sql_article_repo.h"
#include "tests/unit/internal/biz/catalogue/catalogue_fixture.h"

namespace lr::cataloguetest {
namespace {

// Seeds rows through the fixture's Add or the repository's own EditChapter, calls one repository
// method, then checks the returned value or reads the tables back with SQL. SetUp builds repo_
// anew for each test over the fixture's data_, so seeds, calls and checks meet in one database. An
// Error tests true when it holds a failure, which is why success is written ASSERT_FALSE and a
// refusal ASSERT_TRUE.
class ArticleRepoTest : public CatalogueFixture {
 protected:
  void SetUp() override {
    // A skip or fatal failure inside the base SetUp returns only from that function, so it has to
    // be asked about before data_ is used.
    CatalogueFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    repo_ = data::NewArticleRepo(data_);
  }

  model::Article Art(int64_t id, const std::string& name, int64_t site = 1) {
    model::Article a;
    a.id = id;
    a.name = name;
    a.site_id = site;
    a.status = 1;
    a.price_type = 1;
    return a;
  }

  repo::EditChapterCmd Chapters(int64_t id, std::vector<std::string> texts) {
    repo::EditChapterCmd cmd;
    cmd.item_id = id;
    // Chapters are numbered from 1 in the order given: {"x", "y"} would become chapters 1 and 2.
    int64_t no = 1;
    for (auto& t : texts) cmd.chapters.push_back({t, no++, "c"});
    return cmd;
  }

  std::shared_ptr<repo::ArticleRepo> repo_;
};

TEST_P(ArticleRepoTest, UpdateWritesEveryColumnButSiteAndCreation) {
  // The stored row starts with values that are neither zero nor empty, so a column missing from
  // the update would still show its old value, such as 5 for f_price.
  auto a = Art(1, "old");
  a.author = "au";
  a.introduction = "in";
  a.price = 5;
  a.price_type = 2;
  a.cover_vertical = "v";
  a.cover_vertical_type = 2;
  a.cover_horizontal = "h";
  a.cover_horizontal_type = 2;
  a.chapter_count = 3;
  a.popularity = 9;
  a.keywords = "k";
  a.publish_status = 1;
  a.created_at = 7;
  Add(a);

  auto blank = Art(1, "", 9);  // every other field zero or empty
  // Art sets status and price type to 1, so both are cleared by hand. Site 9 stays in the command
  // to show that it is not written over the stored 1.
  blank.status = 0;
  blank.price_type = 0;
  ASSERT_FALSE(repo_->Update(Ctx(), &blank));
  // Values are compared as text so that strings and numbers fit one table. The last two rows are
  // the exceptions that must keep what Add stored: site 1 and creation time 7.
  const std::pair<const char*, std::string> want[] = {
      {"f_name", ""},
      {"f_author", ""},
      {"f_introduction", ""},
      {"f_price", "0"},
      {"f_price_type", "0"},
      {"f_cover_vertical", ""},
      {"f_cover_vertical_type", "0"},
      {"f_cover_horizontal", ""},
      {"f_cover_horizontal_type", "0"},
      {"f_chapter_count", "0"},
      {"f_popularity", "0"},
      {"f_keywords", ""},
      {"f_publish_status", "0"},
      {"f_status", "0"},
      {"f_site_id", "1"},
      {"f_created_at", "7"},
  };
  for (const auto& [column, value] : want) {
    EXPECT_EQ(Text(std::string("SELECT ") + column + " FROM t_article WHERE f_id = 1"), value)
        << column;
  }
  EXPECT_GT(Int("SELECT f_updated_at FROM t_article WHERE f_id = 1"), 0);

  auto nobody = Art(2, "x");
  ASSERT_FALSE(repo_->Update(Ctx(), &nobody)) << "no such article: nothing, no failure";
  // Still one row: an update of an unknown id does not insert it.
  EXPECT_EQ(CountWhere("t_article", "1 = 1"), 1);
}

TEST_P(ArticleRepoTest, ChapterTextsDetailAndTheMadeUpRecord) {
  Add(Art(11, "a"));
  // Blank lines, leading spaces, a tab, quotes, multi-byte characters and a final newline would
  // each reveal trimming or escaping on the way in or out.
  const std::string text = "line one\n\n  line three\t\"quoted\" 文字\n";
  ASSERT_FALSE(repo_->EditChapter(Ctx(), Chapters(11, {"first"})));
  // The second edit replaces the first, so a single live chapter with the new text must remain.
  ASSERT_FALSE(repo_->EditChapter(Ctx(), Chapters(11, {text})));
  EXPECT_EQ(
      Text("SELECT f_url FROM t_article_chapter WHERE f_article_id = 11 AND f_deleted_at = 0"),
      text);
  auto d = repo_->GetDetail(Ctx(), 11);
  ASSERT_TRUE(d.ok()) << d.error().message();
  ASSERT_EQ(d->chapters.size(), 1u);
  EXPECT_EQ(d->chapters[0].content, text);
  // No t_extra row was added for article 11, so these values are supplied by GetDetail itself.
  EXPECT_EQ(d->extra.module, 3);
  EXPECT_EQ(d->extra.pop_compensated, 2);
  EXPECT_EQ(d->extra.res_id, 11);
  EXPECT_EQ(CountWhere("t_extra", "1 = 1"), 0) << "the made-up record is not stored";

  Exec("UPDATE t_article SET f_deleted_at = 5 WHERE f_id = 11");
  auto gone = repo_->GetDetail(Ctx(), 11);
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error().HttpStatus(), 404);
  EXPECT_EQ(gone.error().message(), "文章不存在");
}

TEST_P(ArticleRepoTest, DeleteTakesOnlyArticleRowsAndNamesWhatWasMissing) {
  Add(Art(11, "a"));
  Add(Art(12, "b"));
  // The same id 11 gets rows under modules 2 and 3, so a delete that matched on the id alone would
  // also take the module 2 rows.
  for (int32_t module : {2, 3}) {
    model::Extra e;
    e.res_id = 11;
    e.module = module;
    Add(e);
    model::Keyword k;
    k.res_id = 11;
    k.module = module;
    k.keyword = "k";
    Add(k);
    model::AlbumCollection l;
    l.album_id = 9;
    l.res_id = 11;
    l.module = module;
    Add(l);
  }
  ASSERT_FALSE(repo_->EditChapter(Ctx(), Chapters(11, {"x"})));
  ASSERT_FALSE(repo_->EditChapter(Ctx(), Chapters(11, {"y"})));  // one soft-deleted chapter
  ASSERT_FALSE(repo_->EditChapter(Ctx(), Chapters(12, {"z"})));

  ASSERT_FALSE(repo_->Delete(Ctx(), {11}));
  // Soft-deleted rows are counted here too, so both the "x" and the "y" chapter must have left the
  // table.
  EXPECT_EQ(CountWhere("t_article_chapter", "f_article_id = 11"), 0) << "gone for good";
  EXPECT_EQ(CountWhere("t_article_chapter", "f_article_id = 12"), 1);
  for (const char* table : {"t_extra", "t_keyword"}) {
    EXPECT_EQ(CountWhere(table, "f_module = 3 AND f_deleted_at = 0"), 0) << table;
    EXPECT_EQ(CountWhere(table, "f_module = 2 AND f_deleted_at = 0"), 1) << table;
  }
  EXPECT_EQ(CountWhere("t_album_collection", "f_module = 3"), 0);
  EXPECT_EQ(CountWhere("t_album_collection", "f_module = 2"), 1);

  struct Case {
    std::vector<int64_t> ids;
    std::string text;
  } cases[] = {
      {{11}, "delete article err: articleId not exist, articleIds: [11]"},
      {{}, "delete article err: articleId not exist, articleIds: []"},
  };
  // Article 11 was deleted just above, so naming it again is an error, and so is an empty list,
  // whose message shows empty brackets.
  for (const auto& c : cases) {
    Error e = repo_->Delete(Ctx(), c.ids);
    ASSERT_TRUE(e);
    EXPECT_EQ(e.message(), c.text);
  }
}

TEST_P(ArticleRepoTest, CountsListsAndMembersByArticleRowsOnly) {
  auto a = Art(1, "same");
  a.author = "x";
  Add(a);
  auto b = Art(2, "same", 2);
  b.status = 2;
  Add(b);
  for (int64_t id : {1, 2}) {
    model::AlbumCollection l;
    l.album_id = 9;
    l.res_id = id;
    l.module = 3;
    // Order and creation time rise with the id, which makes article 2's link the newer one.
    l.res_order = id;
    l.created_at = id;
    Add(l);
  }
  model::Keyword pic;  // an atlas keyword on the same id
  pic.res_id = 1;
  pic.module = 2;
  pic.keyword = "atlas-only";
  Add(pic);
  model::Keyword art;
  art.res_id = 2;
  art.module = 3;
  art.keyword = "kw";
  Add(art);

  struct Count {
    repo::ContentCountCmd cmd;
    int64_t want;
  } counts[] = {
      {{.site_id = 1, .status = 1}, 1},
      {{.status = 1}, 1},
      {{.name = "same"}, 2},
      {{.site_id = 1, .author = "x", .name = "same"}, 1},
      {{.author = "y", .name = "same"}, 0},
  };
  // Fields left out of a command do not filter: the name alone finds both articles, while status 1
  // leaves out article 2, whose status is 2.
  for (const auto& c : counts) {
    auto n = repo_->GetCount(Ctx(), c.cmd);
    ASSERT_TRUE(n.ok()) << n.error().message();
    EXPECT_EQ(*n, c.want);
  }
  // "am" lies inside "same", so the keyword matches part of a name; both names match and site 2
  // leaves only article 2.
  auto list = repo_->GetList(Ctx(), {.keyword = "am", .site_id = 2});
  ASSERT_TRUE(list.ok());
  ASSERT_EQ(list->items.size(), 1u);
  EXPECT_EQ(list->items[0].id, 2);

  auto all = repo_->GetByAlbum(Ctx(), {.album_id = 9});
  ASSERT_TRUE(all.ok());
  ASSERT_EQ(all->size(), 2u);
  EXPECT_EQ((*all)[0].res_id, 2) << "newest link first";
  // Article 1 is in the album but has this word only under module 2, so a lookup by res_id without
  // the module would wrongly return it.
  auto atlas_word = repo_->GetByAlbum(Ctx(), {.album_id = 9, .keyword = "atlas-only"});
  ASSERT_TRUE(atlas_word.ok());
  EXPECT_TRUE(atlas_word->empty()) << "only article keyword rows count";
  auto kw = repo_->GetByAlbum(Ctx(), {.album_id = 9, .keyword = "kw"});
  ASSERT_TRUE(kw.ok());
  ASSERT_EQ(kw->size(), 1u);
  EXPECT_EQ((*kw)[0].res_id, 2);
}

LR_ENGINE_SUITE(ArticleRepoTest);

}  // namespace
}  // namespace lr::cataloguetest
