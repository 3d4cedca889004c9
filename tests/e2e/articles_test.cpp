// The article routes through the real binary: the request checks, the duplicate rule of the
// article settings, a refused add that leaves nothing behind, long text chapters, the delete's
// bare answer, updates, album members under the atlas prefix, category guards, type names and
// the site list's article count.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/harness/main_db.h"
#include "tests/e2e/harness/managed_api_test.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/token.h"

namespace lr::e2e {
namespace {

// Drives the article routes as a signed-in manager would and compares each answer with the rows in
// the database. Helpers build request bodies, count live rows and look up ids, so a test can add
// something through the API, find its id and use it in the next request. Where the API cannot
// produce a state, rows are inserted directly. The tests reuse ids such as category 70 and expect
// counts to start at zero, so they rely on a fresh database for each test.
class ArticleApiTest : public ManagedApiTest {
 protected:
  // Deletion is soft: a row with a non-zero f_deleted_at is not counted, so "0" means no live
  // rows, not an empty table.
  std::string Count(const std::string& table) {
    return MainDbText(dir_, "SELECT COUNT(*) FROM " + table + " WHERE f_deleted_at = 0");
  }
  // An add body in site 1; extra is spliced in as further JSON members.
  static std::string AddBody(const std::string& name, const std::string& extra = "") {
    // The comma is added just when there is something to splice in, since a trailing one would be
    // invalid JSON. The name is inserted unescaped and must not contain quotes.
    return R"({"article_name":")" + name +
           R"(","article_status":1,"article_price_type":1,"site_id":1)" +
           (extra.empty() ? "" : "," + extra) + "}";
  }
  // Returns the id as text, ready to be pasted into a JSON body or a query. The name should belong
  // to one live row.
  std::string IdOf(const std::string& table, const std::string& name) {
    return MainDbText(dir_, "SELECT f_id FROM " + table + " WHERE f_name = ? AND f_deleted_at = 0",
                      {name});
  }
  // Writes an enabled article category (module 3) of site 1 straight into the table, which lets
  // the test choose the id. A parent of 0 makes it a top-level category; another id makes it a
  // subcategory of that one.
  void Categ(int64_t id, int64_t parent) {
    MainDbRows(dir_,
               "INSERT INTO t_categ (f_id, f_module, f_name, f_parent_id, f_order, f_status, "
               "f_site_id, f_position, f_created_at, f_updated_at, f_deleted_at) VALUES (" +
                   std::to_string(id) + ", 3, 'c" + std::to_string(id) + "', " +
                   std::to_string(parent) + ", 1, 1, 1, 0, 0, 0, 0)");
  }
};

TEST_F(ArticleApiTest, AddChecksAndLeavesNothingBehindWhenRefused) {
  // The label goes into the failure trace, and the message is the exact text expected in the
  // refusal.
  struct Case {
    const char* label;
    std::string body;
    std::string message;
  } cases[] = {
      {"coins",
       R"({"article_name":"a","article_status":1,"article_price":0,)"
       R"("article_price_type":2,"site_id":1})",
       "金币数不能为0"},
      {"numbers",
       AddBody("a", R"("chapters":[{"chapter_no":1,"article_content":"x"},)"
                    R"({"chapter_no":1,"article_content":"y"}])"),
       "章节编号重复"},
      {"star",
       AddBody("a", R"("article_pop_add_star":5.01,"article_keyword":"k1,k2",)"
                    R"("article_tags":[{"tag_id":1,"tag_name":"t"}],)"
                    R"("chapters":[{"chapter_no":1,"article_content":"x"}])"),
       "无效的星级"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ExpectFailure(Post("/v1/article/add", c.body), 400, "REQUEST_PARAMETER_ERROR", c.message);
  }
  // The star case carried a keyword, a tag and a chapter that were fine by themselves, so an add
  // that wrote them before checking the star would show up in these tables.
  for (const char* table : {"t_article", "t_article_chapter", "t_keyword", "t_tag_relation",
                            "t_type_relation", "t_extra"}) {
    EXPECT_EQ(Count(table), "0") << table << " after the refused adds";
  }

  // 10000 runes in one chapter, half of them line breaks.
  std::string text;
  // The doubled backslash puts the JSON escape for a line break into the body. Each turn adds two
  // runes after decoding, so 5000 turns make 10000.
  for (int i = 0; i < 5000; ++i) text += "文\\n";
  auto ok = Post("/v1/article/add",
                 AddBody("long", R"("article_pop_add_star":4.5,"chapters":[{"chapter_no":1,)"
                                 R"("article_content":")" +
                                     text + "\"}]"));
  ASSERT_EQ(ok.status, 200) << ok.body.substr(0, 300);
  EXPECT_EQ(ok.body, "{}");
  // The chapter text is kept in f_url. The length is counted in characters: 文 takes three bytes in
  // UTF-8, so a byte count would be 20000.
  EXPECT_EQ(MainDbText(dir_, "SELECT LENGTH(f_url) FROM t_article_chapter"), "10000");
  EXPECT_EQ(MainDbText(dir_, "SELECT f_module FROM t_extra"), "3");
  // Stars are stored in tenths, 4.5 as 45, and the detail reply below turns them back.
  EXPECT_EQ(MainDbText(dir_, "SELECT f_pop_add_star FROM t_extra"), "45");
  // The name alone makes this a duplicate, although the second body has no chapters.
  ExpectFailure(Post("/v1/article/add", AddBody("long")), 400, "REQUEST_PARAMETER_ERROR",
                "文章已存在");

  const std::string id = IdOf("t_article", "long");
  auto detail = Get("/v1/article/detail?article_id=" + id);
  ASSERT_EQ(detail.status, 200) << detail.body.substr(0, 300);
  EXPECT_NE(detail.body.find(R"("article_pop_add_star":4.5,)"), std::string::npos);
  EXPECT_EQ(detail.body.find("file_type"), std::string::npos);
  // In this raw literal the \n is a backslash and a letter, which is how the line break appears in
  // the reply's JSON.
  EXPECT_NE(detail.body.find(R"("chapters":[{"article_content":"文\n文\n)"), std::string::npos);
  auto list = Get("/v1/article/list?site_id=1");
  ASSERT_EQ(list.status, 200) << list.body;
  EXPECT_NE(list.body.find(R"("article_chapter_count":"1","article_popularity":"0")"),
            std::string::npos)
      << list.body;
}

// Covers a delete that finds nothing and one that succeeds, where the popularity record has to go
// together with its article.
TEST_F(ArticleApiTest, DeleteOfNoLiveArticleAnswersTheBareRequestError) {
  ExpectFailure(Post("/v1/article/del", R"({"article_id":[99999]})"), 400,
                "REQUEST_PARAMETER_ERROR", "请求参数错误");
  ASSERT_EQ(Post("/v1/article/add", AddBody("a")).status, 200);
  const std::string id = IdOf("t_article", "a");
  ASSERT_EQ(Post("/v1/article/del", R"({"article_id":[)" + id + "]}").status, 200);
  EXPECT_EQ(Count("t_article"), "0");
  EXPECT_EQ(Count("t_extra"), "0");
}

// The row is inserted directly because an add through the API also creates the t_extra record, and
// here that record has to be missing.
TEST_F(ArticleApiTest, UpdatesKeepTheRowOnAMissingAlbumAndMakeTheMissingRecord) {
  // An article stored without a popularity record.
  MainDbRows(dir_,
             "INSERT INTO t_article (f_id, f_name, f_categ_id, f_categ_name, f_subcateg_id, "
             "f_subcateg_name, f_publish_status, f_price, f_price_type, f_author, f_status, "
             "f_introduction, f_cover_vertical, f_cover_vertical_type, f_cover_horizontal, "
             "f_cover_horizontal_type, f_chapter_count, f_popularity, f_keywords, f_site_id, "
             "f_created_at, f_updated_at, f_deleted_at) VALUES (500, 'old', 0, '', 0, '', 1, 0, "
             "1, 'au', 1, '', '', 1, '', 1, 0, 0, '', 1, 1, 1, 0)");
  // The closing brace is left off so that each request can append its own members before ending
  // the object.
  const std::string base =
      R"({"article_id":500,"article_name":"new","article_status":1,"article_price_type":1)";
  // The update also asks for a new name. The unknown album must stop that as well, which the
  // unchanged "old" and the empty t_extra below confirm. The message speaks of the article even
  // though the album is what is missing.
  ExpectFailure(Post("/v1/article/update", base + R"(,"article_album_ids":[123456]})"), 404,
                "RESOURCE_NOT_FOUND", "文章不存在");
  EXPECT_EQ(MainDbText(dir_, "SELECT f_name FROM t_article WHERE f_id = 500"), "old");
  EXPECT_EQ(Count("t_extra"), "0");

  auto ok = Post("/v1/article/update", base + R"(,"article_pop_add_view":3})");
  ASSERT_EQ(ok.status, 200) << ok.body;
  EXPECT_EQ(MainDbText(dir_, "SELECT f_name FROM t_article WHERE f_id = 500"), "new");
  auto extra = MainDbRows(dir_, "SELECT f_res_id, f_module, f_pop_add_view FROM t_extra");
  ASSERT_EQ(extra.size(), 1u);
  // The update created the missing record for article 500 in module 3, with the added views set to
  // 3.
  EXPECT_EQ(extra[0], (std::vector<std::string>{"500", "3", "3"}));

  // An unknown article id gives the same 404 as the unknown album did.
  ExpectFailure(Post("/v1/article/update", R"({"article_id":777,"article_name":"x",)"
                                           R"("article_status":1,"article_price_type":1})"),
                404, "RESOURCE_NOT_FOUND", "文章不存在");
}

TEST_F(ArticleApiTest, AlbumMembersUnderTheAtlasPrefixAndNamesSharedWithAtlasAlbums) {
  // The same body is used for both prefixes, so the route alone decides which module the album
  // belongs to.
  const std::string album =
      R"({"album_name":"same","album_price_type":1,"album_status":1,"site_id":1})";
  ASSERT_EQ(Post("/v1/article/album/add", album).status, 200);
  ASSERT_EQ(Post("/v1/picture/album/add", album).status, 200) << "another module's albums";
  // Names are unique within a module: the atlas album "same" did not get in the way, the second
  // article album "same" does.
  ExpectFailure(Post("/v1/article/album/add", album), 400, "REQUEST_PARAMETER_ERROR",
                "专辑名称已存在");
  // Both albums have order 1, so the numbering runs separately for atlas (2) and article (3)
  // albums.
  auto orders = MainDbRows(dir_, "SELECT f_module, f_order FROM t_album ORDER BY f_module");
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_EQ(orders[0], (std::vector<std::string>{"2", "1"}));
  EXPECT_EQ(orders[1], (std::vector<std::string>{"3", "1"}));
  // The refused duplicate left no row behind, so module 3 has exactly one album to find.
  const std::string y = MainDbText(dir_, "SELECT f_id FROM t_album WHERE f_module = 3");

  // Two articles exist but one of them joins the album, so the member list below would expose an
  // answer that ignores membership.
  for (const char* name : {"one", "two"}) {
    ASSERT_EQ(Post("/v1/article/add", AddBody(name)).status, 200);
  }
  const std::string one = IdOf("t_article", "one");
  ASSERT_EQ(Post("/v1/article/album/addarticle",
                 R"({"album_id":)" + y + R"(,"article_id":[)" + one + "]}")
                .status,
            200);
  auto members = Get("/v1/picture/album/getarticle?album_id=" + y);
  ASSERT_EQ(members.status, 200) << members.body;
  // Compares the whole body, including the member's order, which starts at 1. Ids, price,
  // popularity and order are quoted while the price type is a bare number.
  EXPECT_EQ(members.body, R"({"articles":[{"article_id":")" + one +
                              R"(","article_name":"one","article_price":"0",)"
                              R"("article_price_type":1,"article_popularity":"0",)"
                              R"("article_order":"1"}]})");
  // The id filter is taken as text, so a bad value passes decoding and is refused by the operation
  // with its own message.
  ExpectFailure(Get("/v1/picture/album/getarticle?album_id=" + y + "&article_id=abc"), 400,
                "REQUEST_PARAMETER_ERROR", "无效的文章ID");
  auto listed = Get("/v1/article/album/list?site_id=1");
  ASSERT_EQ(listed.status, 200) << listed.body;
  EXPECT_NE(listed.body.find(R"("album_article_count":"1")"), std::string::npos) << listed.body;
}

// An article in a subcategory and one filed directly in a category lead to two different refusals.
TEST_F(ArticleApiTest, CategoryDeletesAreRefusedWhileArticlesAreFiledThere) {
  Categ(70, 0);
  Categ(71, 70);
  ASSERT_EQ(Post("/v1/article/add", AddBody("a", R"("article_categ_id":70,)"
                                                 R"("article_subcateg_id":71)"))
                .status,
            200);
  // Article "a" is filed under category 70 and subcategory 71, so deleting 71 gives the message
  // for subcategories. Category 80 has no subcategory and gives the other one.
  ExpectFailure(Post("/v1/article/categ/del", R"({"categ_id":[71]})"), 400,
                "OPERATION_NOT_SUPPORTED", "删除失败，子类下有文章时不允许被删除");
  Categ(80, 0);
  ASSERT_EQ(Post("/v1/article/add", AddBody("b", R"("article_categ_id":80)")).status, 200);
  ExpectFailure(Post("/v1/article/categ/del", R"({"categ_id":[80]})"), 400,
                "OPERATION_NOT_SUPPORTED", "删除失败，分类下存在文章时不允许删除");
  auto tree = Get("/v1/article/categ/list?site_id=1");
  ASSERT_EQ(tree.status, 200) << tree.body;
  // The article filed under 71 also names 70 as its category and is counted there once.
  EXPECT_NE(tree.body.find(R"("name":"c70","order":"1","cover":"","article_count":"1")"),
            std::string::npos)
      << tree.body;
}

// By default the name alone decides whether an article is a duplicate; the article settings can
// add the author to that comparison.
TEST_F(ArticleApiTest, TypeNamesAndTheAuthorRuleOfTheArticleSettings) {
  Categ(70, 0);
  const std::string add = R"({"categ_id":70,"type_status":1,"site_id":1,"type_name":"t"})";
  ASSERT_EQ(Post("/v1/article/type/add", add).status, 200);
  // The same type name in the same category and site is taken.
  ExpectFailure(Post("/v1/article/type/add", add), 400, "REQUEST_PARAMETER_ERROR", "类型已存在");

  ASSERT_EQ(Post("/v1/article/add", AddBody("same", R"("article_author":"x")")).status, 200);
  // A different author does not help yet, because no article setting has been stored.
  ExpectFailure(Post("/v1/article/add", AddBody("same", R"("article_author":"y")")), 400,
                "REQUEST_PARAMETER_ERROR", "文章已存在");
  // The atlas settings play no part.
  ASSERT_EQ(Post("/v1/system/collect/atlas/create", R"({"put_rule":[2]})").status, 200);
  ExpectFailure(Post("/v1/article/add", AddBody("same", R"("article_author":"y")")), 400,
                "REQUEST_PARAMETER_ERROR", "文章已存在");
  // From here on the author counts too: "same" by y is accepted next to "same" by x.
  auto set = Post("/v1/system/collect/article/create", R"({"put_rule":[2]})");
  ASSERT_EQ(set.status, 200) << set.body;
  EXPECT_EQ(Post("/v1/article/add", AddBody("same", R"("article_author":"y")")).status, 200);
  // Name and author now both match the article just added, so the rule still catches a true
  // repeat.
  ExpectFailure(Post("/v1/article/add", AddBody("same", R"("article_author":"y")")), 400,
                "REQUEST_PARAMETER_ERROR", "文章已存在");
}

// The site is inserted with id 1 because AddBody files its articles there.
TEST_F(ArticleApiTest, TheSiteListCountsEnabledArticles) {
  MainDbRows(dir_,
             "INSERT INTO t_site (f_id, f_site_name, f_type, f_status, f_introduction, f_order, "
             "f_created_user_id, f_created_user_name, f_icon, f_icon_type, f_created_at, "
             "f_updated_at, f_deleted_at) VALUES (1, 's', 1, 1, '', 1, 1, 'a', '', 1, 1, 1, 0)");
  ASSERT_EQ(Post("/v1/article/add", AddBody("on")).status, 200);
  // The body is written out by hand since AddBody fixes the status at 1, and this article needs
  // status 2.
  ASSERT_EQ(Post("/v1/article/add", R"({"article_name":"off","article_status":2,)"
                                    R"("article_price_type":1,"site_id":1})")
                .status,
            200);
  auto sites = Get("/v1/site/list");
  ASSERT_EQ(sites.status, 200) << sites.body;
  // Two articles belong to the site, but the disabled one is left out of the count.
  EXPECT_NE(sites.body.find(R"("site_article_count":"1")"), std::string::npos) << sites.body;
}

}  // namespace
}  // namespace lr::e2e
