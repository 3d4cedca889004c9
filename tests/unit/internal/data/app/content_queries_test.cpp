// Atlas and article lists, single atlases and articles, and their chapters.
#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "internal/biz/app/app_usecase.h"
#include "internal/service/app/app_service.h"
#include "tests/unit/internal/data/app/answer_now.h"
#include "tests/unit/internal/data/app/app_repo_fixture.h"

namespace lr::testing {
namespace {

namespace cmd = repo::app;

// Makes a row that the lists show: status 1, site 1 and not deleted. Tests then change single
// fields, so a row that disappears does so for one reason. created_at grows with the id, so newest
// first means highest id first.
template <class R>
R Row(int64_t id) {
  R r;
  r.id = id;
  r.name = "p" + std::to_string(id);
  r.status = 1;
  r.site_id = 1;
  r.price_type = 1;
  r.created_at = 1000 + id;
  // Gives equal values on purpose: ids 1 and 4 both get 1, which the cases on ties rely on, while
  // 9 gets 0 and 2 gets 2.
  r.popularity = id % 3;
  return r;
}

class ContentQueriesTest : public AppRepoTest {};

// Atlases and articles take the same command and must answer with the same ids, so one seed and
// one table of expectations serve both.
TEST_P(ContentQueriesTest, AtlasAndArticleListsFilterAlike) {
  // The argument only carries the row type; its value is not read.
  auto seed = [](auto tag) {
    using R = decltype(tag);
    std::vector<R> rows;
    for (int64_t id = 1; id <= 9; ++id) rows.push_back(Row<R>(id));
    // The keyword a_b finds this name because the underscore matches any one character.
    rows[0].name = "axb";
    rows[1].price_type = 2;
    rows[2].price_type = 3;
    // Price type 0 is neither free nor paid: row 4 is in the full list but in neither of the two
    // price cases.
    rows[3].price_type = 0;
    rows[4].categ_id = 4, rows[4].subcateg_id = 5;
    // Rows 6, 7 and 8 are each hidden by one field: status, site and deletion. That leaves six of
    // the nine for site 1.
    rows[5].status = 2;
    rows[6].site_id = 2;
    rows[7].deleted_at = 1;
    rows[8].publish_status = 2;  // not tested
    return rows;
  };
  Put(seed(model::Picture{}));
  Put(seed(model::Article{}));
  model::TypeRelation live, gone;
  live.id = 1, live.res_id = 2, live.type_id = 8, live.module = 9;  // the module is not compared
  // Row 3 is itself visible, so its absence from the type case comes from the deleted link alone.
  gone.id = 2, gone.res_id = 3, gone.type_id = 8, gone.deleted_at = 1;
  Put(std::vector<model::TypeRelation>{live, gone});

  struct Case {
    std::string what;
    cmd::ContentListCmd c;
    std::vector<int64_t> want;  // newest first
  };
  const std::vector<Case> cases = {
      {"visible rows of the site", {.site_id = 1}, {9, 5, 4, 3, 2, 1}},
      {"a_b matches axb", {.site_id = 1, .keyword = "a_b"}, {1}},
      {"free", {.price_type = 1, .site_id = 1}, {9, 5, 1}},
      {"paid keeps 2 and 3", {.price_type = 2, .site_id = 1}, {3, 2}},
      {"category", {.sub_category_id = 5, .category_id = 4, .site_id = 1}, {5}},
      {"type links, live only", {.site_id = 1, .types = 8}, {2}},
      {"identifiers", {.site_id = 1, .id_list = {1, 6, 7}}, {1}},
      {"popularity ascending",
       {.sort = "popularity", .order = "asc", .site_id = 1, .id_list = {1, 2, 3}},
       {3, 1, 2}},
      // Listed rows of equal popularity (1 and 4) come by id in the sort's direction.
      {"identifiers, ties descending",
       {.sort = "popularity", .site_id = 1, .id_list = {1, 4, 9, 2}},
       {2, 4, 1, 9}},
      {"identifiers, ties ascending",
       {.sort = "popularity", .order = "asc", .site_id = 1, .id_list = {1, 4, 9, 2}},
       {9, 1, 4, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto atlases = repo_->PictureList(Ctx(), c.c);
    ASSERT_TRUE(atlases.ok()) << atlases.error().message();
    EXPECT_EQ(Ids(atlases->rows), c.want);
    // These cases set no limit, so the total must equal the number of rows returned.
    EXPECT_EQ(atlases->total, static_cast<int64_t>(c.want.size()));
    auto articles = repo_->ArticleList(Ctx(), c.c);
    ASSERT_TRUE(articles.ok()) << articles.error().message();
    EXPECT_EQ(Ids(articles->rows), c.want);
  }

  // Only six rows match, so an offset of 40 would leave nothing if it were applied. Four rows come
  // back, which shows that a random draw goes by the limit and not by the offset.
  auto drawn =
      repo_->ArticleList(Ctx(), {.limit = 4, .offset = 40, .order = "random", .site_id = 1});
  ASSERT_TRUE(drawn.ok()) << drawn.error().message();
  EXPECT_EQ(drawn->rows.size(), 4u);
  // The total still counts the matching rows and not the four drawn.
  EXPECT_EQ(drawn->total, 6);
  const std::vector<int64_t> ids = Ids(drawn->rows);
  // A set drops repeats, so a size of 4 proves that no row was drawn twice.
  EXPECT_EQ(std::set<int64_t>(ids.begin(), ids.end()).size(), 4u);
}

// The order words are matched by letter case, so ASC is refused. The atlas text has no blank
// before desc and the article text has one; both are compared whole, so making them alike would
// fail here.
TEST_P(ContentQueriesTest, TheTwoOrderTextsDifferByOneBlank) {
  const biz::AppUseCase uc(repo_);
  auto atlas = uc.PictureList(Ctx(), {.order = "ASC", .site_id = 1});
  ASSERT_FALSE(atlas.ok());
  EXPECT_EQ(atlas.error().message(), "排序方式只能为 asc(正序-默认)desc(倒序) random(随机)");
  auto article = uc.ArticleList(Ctx(), {.order = "ASC", .site_id = 1});
  ASSERT_FALSE(article.ok());
  EXPECT_EQ(article.error().message(), "排序方式只能为 asc(正序-默认) desc(倒序) random(随机)");
}

TEST_P(ContentQueriesTest, SingleAtlasAndArticle) {
  std::vector<model::Picture> atlases = {Row<model::Picture>(1), Row<model::Picture>(2),
                                         Row<model::Picture>(3)};
  atlases[1].status = 2;
  atlases[2].site_id = 2;
  Put(atlases);
  Put(std::vector<model::Article>{Row<model::Article>(1)});
  EXPECT_TRUE(repo_->MustGetPicture(Ctx(), {.id = 1, .site_id = 1}).ok());
  // Id 2 has the wrong status, 3 belongs to another site and 9 does not exist. The answer is the
  // same for all three, so a caller cannot tell a hidden atlas from an absent one.
  for (int64_t id : {2, 3, 9}) {
    auto missing = repo_->MustGetPicture(Ctx(), {.id = id, .site_id = 1});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(Described(missing.error()), "404 RESOURCE_NOT_FOUND 图集不存在");
  }
  auto article = repo_->MustGetArticle(Ctx(), {.id = 1, .site_id = 1});
  ASSERT_TRUE(article.ok()) << article.error().message();
  // Article 1 exists on site 1, so this failure comes from the site alone.
  auto none = repo_->MustGetArticle(Ctx(), {.id = 1, .site_id = 2});
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(Described(none.error()), "404 RESOURCE_NOT_FOUND 文章不存在");
  // GetPicture answers through a continuation, and Await turns that into a Result. An id of 0 gets
  // its own message instead of the one for an atlas that was not found.
  auto no_id = Await<biz::app::PictureDetail>([&](Then<biz::app::PictureDetail> done) {
    biz::AppUseCase(repo_).GetPicture(Ctx(), 0, 1, std::move(done));
  });
  ASSERT_FALSE(no_id.ok());
  EXPECT_EQ(no_id.error().message(), "图片ID不能为空");
}

TEST_P(ContentQueriesTest, ChaptersByNumber) {
  auto pc = [](int64_t id, int64_t atlas, int64_t number) {
    model::PictureChapter c;
    c.id = id, c.picture_id = atlas, c.number = number, c.name = "n", c.url = "u";
    return c;
  };
  Put(std::vector<model::PictureChapter>{pc(1, 7, 3), pc(2, 7, 1), pc(3, 7, 2), pc(4, 8, 1),
                                         pc(5, 7, 2)});
  auto of7 = repo_->PictureChapterList(Ctx(), {.picture_id = 7});
  ASSERT_TRUE(of7.ok()) << of7.error().message();
  // Sorted by number, then by id: chapter 2 has number 1, chapters 3 and 5 share number 2, and
  // chapter 1 has number 3.
  EXPECT_EQ(Ids(of7->rows), (std::vector<int64_t>{2, 3, 5, 1}));
  EXPECT_EQ(of7->total, 4);
  // Without a picture_id there is no filter. Skipping four of the five chapters leaves one,
  // although the limit allows two.
  auto every = repo_->PictureChapterList(Ctx(), {.limit = 2, .offset = 4});
  ASSERT_TRUE(every.ok()) << every.error().message();
  EXPECT_EQ(every->rows.size(), 1u);  // the chapters of every atlas
  EXPECT_EQ(every->total, 5);
  // Of two chapters with one number, the lowest id; the atlas's state does not count.
  auto two = repo_->MustGetPictureChapter(Ctx(), {.picture_id = 7, .number = 2});
  ASSERT_TRUE(two.ok()) << two.error().message();
  EXPECT_EQ(two->id, 3);
  auto missing = repo_->MustGetPictureChapter(Ctx(), {.picture_id = 7, .number = 99});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(Described(missing.error()), "404 RESOURCE_NOT_FOUND 章节不存在");

  model::ArticleChapter ac;
  ac.id = 1, ac.article_id = 4, ac.number = 1, ac.name = "one", ac.content = "text";
  Put(std::vector<model::ArticleChapter>{ac});
  auto list = repo_->ArticleChapterList(Ctx(), {.article_id = 4});
  ASSERT_TRUE(list.ok()) << list.error().message();
  ASSERT_EQ(list->rows.size(), 1u);
  EXPECT_EQ(list->rows[0].name, "one");
  EXPECT_EQ(list->rows[0].content, "");  // a list leaves the text behind
  auto single = repo_->MustGetArticleChapter(Ctx(), {.article_id = 4, .number = 1});
  ASSERT_TRUE(single.ok()) << single.error().message();
  EXPECT_EQ(single->content, "text");
}

// A summary's name is the resource's name, followed by the chapter's name when the asked episode
// has one to show. The test checks which chapters count and, through the counting repository, that
// their names are read together and not once per item.
TEST_P(ContentQueriesTest, SummariesNameTheirChaptersFromOneRead) {
  std::vector<model::Picture> atlases = {Row<model::Picture>(1), Row<model::Picture>(2),
                                         Row<model::Picture>(3)};
  // The counts decide whether a chapter is named at all: atlas 2 has a single chapter and keeps
  // its plain name, although that chapter exists.
  atlases[0].chapter_count = 5, atlases[1].chapter_count = 1, atlases[2].chapter_count = 3;
  Put(atlases);
  std::vector<model::PictureChapter> pcs;
  auto pc = [&](int64_t id, int64_t atlas, int64_t number, std::string name, uint64_t gone = 0) {
    model::PictureChapter c;
    c.id = id, c.picture_id = atlas, c.number = number, c.name = std::move(name);
    c.deleted_at = gone;
    pcs.push_back(c);
  };
  for (int64_t n = 1; n <= 5; ++n) pc(n, 1, n, "c" + std::to_string(n));
  pc(6, 1, 2, "later");  // the lower id of one number names it
  pc(7, 2, 1, "only");
  // Atlas 3 has three chapters by its count, but the one asked for is deleted, so its summary
  // stays plain.
  pc(8, 3, 2, "deleted", 1);
  Put(pcs);
  std::vector<model::Article> articles = {Row<model::Article>(4), Row<model::Article>(5)};
  articles[0].chapter_count = 3, articles[1].chapter_count = 2;
  Put(articles);
  model::ArticleChapter a2, a4;
  a2.id = 1, a2.article_id = 5, a2.number = 2, a2.name = "a2", a2.content = "text";
  // Chapter 4 exists, but the article counts only three chapters, so episode 4 is out of range and
  // its name is not used.
  a4.id = 2, a4.article_id = 4, a4.number = 4, a4.name = "beyond";
  Put(std::vector<model::ArticleChapter>{a2, a4});

  // Built on counted_, since statements run through repo_ do not reach the log that ask counts.
  const service::AppService uc(std::make_shared<biz::AppUseCase>(counted_));
  // Sends pairs of resource id and episode for one resource type, 2 for atlases and 3 for
  // articles. Returns the names in the order of the reply with the number of statements that the
  // call ran.
  auto ask = [&](int64_t type, std::vector<std::pair<int64_t, int64_t>> items) {
    service::app_api::ResourceBasicListReq req;
    req.set_site_id(1);
    req.set_resource_type(type);
    for (auto [id, episode] : items) {
      auto* it = req.add_list();
      it->set_resource_id(id);
      it->set_episode(episode);
    }
    // Empties the log, so the count taken after the call covers this call only.
    TakeStatements();
    auto res = uc.ResourceBasicList(Ctx(), req);
    EXPECT_TRUE(res.ok()) << res.error().message();
    std::vector<std::string> names;
    if (res.ok()) {
      for (const auto& b : res->list()) names.push_back(b.name());
    }
    return std::make_pair(names, TakeStatements());
  };
  auto [three, three_runs] = ask(2, {{1, 2}, {2, 1}, {3, 2}});
  // The reply comes highest id first and not in the order asked.
  EXPECT_EQ(three, (std::vector<std::string>{"p3", "p2", "p1 c2"}));
  auto [one, one_runs] = ask(2, {{1, 4}});
  EXPECT_EQ(one, (std::vector<std::string>{"p1 c4"}));
  EXPECT_EQ(three_runs, one_runs);  // one chapter read for all of them
  auto [plain, plain_runs] = ask(2, {{1, 0}, {2, 0}});
  EXPECT_EQ(plain, (std::vector<std::string>{"p2", "p1"}));
  // Episode 0 asks for no chapter, which saves exactly the one statement that reads the names.
  EXPECT_EQ(plain_runs + 1, one_runs);  // no chapter named, none read

  auto [arts, arts_runs] = ask(3, {{4, 4}, {5, 2}});
  EXPECT_EQ(arts, (std::vector<std::string>{"p5 a2", "p4"}));
  // Articles take as many statements as atlases, so their chapters are also read in one go.
  EXPECT_EQ(arts_runs, one_runs);
}

// With the chapter table dropped, a direct read of chapters must fail with a general 500 text
// while the log names the operation. A summary list must still succeed, since chapter names are
// only an addition to it.
TEST_P(ContentQueriesTest, FailedReadsAreLogged) {
  Exec("DROP TABLE t_picture_chapter");
  auto list = repo_->PictureChapterList(Ctx(), {});
  ASSERT_FALSE(list.ok());
  EXPECT_EQ(Described(list.error()), "500 InternalServerErr 服务器上发生了错误");
  EXPECT_TRUE(Logged("查询图集章节列表失败"));
  auto one = repo_->MustGetPictureChapter(Ctx(), {.picture_id = 1, .number = 1});
  ASSERT_FALSE(one.ok());
  EXPECT_EQ(one.error().HttpStatus(), 500);
  EXPECT_TRUE(Logged("查询图集章节失败"));

  // The chapters of a summary list: the read fails, the summaries keep their plain names.
  auto names = repo_->PictureChapterNames(Ctx(), {.parent_ids = {1}, .numbers = {1}});
  ASSERT_FALSE(names.ok());
  EXPECT_EQ(names.error().HttpStatus(), 500);
  model::Picture atlas = Row<model::Picture>(1);
  // More than one chapter, so that episode 1 does call for a chapter name. With a count of 1 the
  // name would be plain anyway and the failed read would go untested.
  atlas.chapter_count = 2;
  Put(std::vector<model::Picture>{atlas});
  service::app_api::ResourceBasicListReq req;
  req.set_site_id(1);
  req.set_resource_type(2);
  auto* item = req.add_list();
  item->set_resource_id(1);
  item->set_episode(1);
  auto res =
      service::AppService(std::make_shared<biz::AppUseCase>(repo_)).ResourceBasicList(Ctx(), req);
  ASSERT_TRUE(res.ok()) << res.error().message();
  ASSERT_EQ(res->list_size(), 1);
  EXPECT_EQ(res->list(0).name(), "p1");
}

// TEST_P bodies run only for a suite that is given parameters; this line provides them for the
// engines.
LR_ENGINE_SUITE(ContentQueriesTest);

}  // namespace
}  // namespace lr::testing
