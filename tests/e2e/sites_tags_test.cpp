// The site, status and tag routes through the real binary: the field rules before the token
// check, the limit of 100 sites, name clashes, default option lists, moves, deletes that ask a
// fake platform first, the status switch, and the tags with their links.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/harness/main_db.h"
#include "tests/e2e/harness/reply_text.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/token.h"
#include "tests/support/fake_platform/fake_platform.h"

namespace lr::e2e {
namespace {

using lr::testing::FakePlatform;
using lr::testing::kContentCheckPath;
using lr::testing::Reply;

// The first cell as a number; 0 for no row or NULL.
int64_t SqlInt(const Workdir& dir, const std::string& sql, const std::vector<SqlArg>& args = {}) {
  // An empty result and a NULL both read as 0, so a caller cannot tell a missing row from a stored
  // zero. Any other text goes to std::stoll, which throws if it does not start with a number.
  const std::string text = MainDbText(dir, sql, args);
  return text == "<none>" || text == "<null>" ? 0 : std::stoll(text);
}

// The search moves on by one character after a hit, so overlapping matches count too. The single
// characters and quoted field names counted here cannot overlap.
int Occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Each test calls Start itself, since some must first put a platform address into the
// configuration. Writes go through the HTTP routes, while most results are read straight from the
// server's database in dir_, so a check does not depend on another route being right.
class SitesTagsE2eTest : public ::testing::Test {
 protected:
  // server_ and token_ are unset until this has run, and every request helper uses both. The token
  // is made after the server has started, from the same working folder.
  void Start(ServerConfig cfg = {}) {
    server_ = std::make_unique<ServerProcess>(ServerProcess::Start(dir_, cfg));
    token_ = MakeOperatorToken(dir_);
  }

  // Sends the operator token. A test that needs an anonymous request calls server_ directly
  // instead.
  HttpResponse Get(const std::string& path) { return server_->Get(path, {Bearer(token_)}); }
  HttpResponse Post(const std::string& path, const std::string& body) {
    return server_->Post(path, body, {{"Content-Type", "application/json"}, Bearer(token_)});
  }
  // A successful write answers with an empty JSON object, so the body is compared whole.
  static void ExpectOk(const HttpResponse& res) {
    EXPECT_EQ(res.status, 200) << res.body;
    EXPECT_EQ(res.body, "{}");
  }
  // The status is checked twice: as the HTTP status, and inside the body text that ApiFailure
  // builds from it.
  static void ExpectFailure(const HttpResponse& res, int status, const std::string& reason,
                            const std::string& message) {
    EXPECT_EQ(res.status, status) << res.body;
    EXPECT_EQ(res.body, ApiFailure(status, reason, message));
  }

  // The name goes into the JSON without escaping, so it must hold no quote or backslash. Status 1
  // is enabled and 2 disabled. The response is returned unchecked because some callers expect a
  // refusal.
  HttpResponse AddSite(const std::string& name, int status = 1) {
    return Post("/v1/site/add", R"({"site_name":")" + name + R"(","site_type":1,"site_status":)" +
                                    std::to_string(status) + "}");
  }
  // Gives the id of a live site, or an empty string once it is deleted or if it was not added.
  // std::stoll throws on that empty string, so check it before passing it on as a number.
  std::string SiteId(const std::string& name) {
    auto rows = MainDbRows(
        dir_, "SELECT f_id FROM t_site WHERE f_site_name = ? AND f_deleted_at = 0", {name});
    return rows.empty() ? "" : rows[0][0];
  }
  int64_t OrderOf(const std::string& id) {
    return SqlInt(dir_, "SELECT f_order FROM t_site WHERE f_id = ?", {std::stoll(id)});
  }
  // Deletes are soft: f_deleted_at = 0 marks a live row. The table name is joined into the SQL
  // because a placeholder can stand only for a value.
  int64_t Live(const std::string& table) {
    return SqlInt(dir_, "SELECT COUNT(*) FROM " + table + " WHERE f_deleted_at = 0");
  }
  // A video of the site with the status; its id.
  int64_t AddVideo(const std::string& site, int status, int64_t id, int64_t deleted_at = 0) {
    // Written straight into the database, so no route rule applies. The caller picks the id, which
    // lets a test name the row later; both times are 100, so a changed f_updated_at would show; a
    // nonzero deleted_at makes the row a deleted one.
    MainDbRows(
        dir_,
        "INSERT INTO t_video (f_id, f_name, f_price_type, f_site_id, f_status, f_created_at, "
        "f_updated_at, f_deleted_at) VALUES (?, 'v', 1, ?, ?, 100, 100, ?)",
        {id, std::stoll(site), int64_t{status}, deleted_at});
    return id;
  }

  Workdir dir_;
  std::unique_ptr<ServerProcess> server_;
  std::string token_;
};

// Requests in the table carry no token, so a 400 shows that the field rule was applied before the
// token check, and the valid request's 401 shows that the token check does follow. In the tag
// delete, [4,7,4] is reported at index 2, where the 4 comes up again.
TEST_F(SitesTagsE2eTest, RulesComeBeforeTheToken) {
  Start();
  struct Case {
    const char* what;
    HttpResponse res;
    int status;
    std::string body;  // empty: only the status is checked
  } cases[] = {
      {"list limit 501", server_->Get("/v1/site/list?limit=501"), 400,
       ApiFailure(400, "VALIDATOR",
                  "invalid ListSiteReq.Limit: value must be less than or equal to 500")},
      {"status type 12", server_->Post("/v1/status/update", R"({"type":12,"status":1,"id":[1]})"),
       400,
       ApiFailure(400, "VALIDATOR",
                  "invalid UpdateStatusReq.Type: value must be inside range [1, 11]")},
      {"tag module 6",
       server_->Post("/v1/tag/add", R"({"tag_name":"a","tag_module":6,"site_id":1})"), 400,
       ApiFailure(400, "VALIDATOR",
                  "invalid AddTagReq.TagModule: value must be one of the defined enum values")},
      {"tags 4, 7, 4", server_->Post("/v1/tag/del", R"({"tag_id":[4,7,4]})"), 400,
       ApiFailure(400, "VALIDATOR",
                  "invalid DelTagReq.TagId[2]: repeated value must contain unique items")},
      {"tag module 9 in the query", server_->Get("/v1/tag/list?site_id=1&module=9"), 400, ""},
      {"valid without a token", server_->Get("/v1/site/list"), 401, ""},
      {"wrong verb", server_->Get("/v1/tag/add"), 404, ""},
  };
  // All requests were already sent while the table was being filled; the loop only compares the
  // stored replies.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.res.status, c.status) << c.res.body;
    if (!c.body.empty()) {
      EXPECT_EQ(c.res.body, c.body);
    }
  }
  // Index 4 is the query with module 9, so a case put in before it shifts this number. An unknown
  // enum value in a query already fails at decoding, with reason CODEC, while module 6 in a JSON
  // body gets as far as the validator.
  EXPECT_NE(cases[4].res.body.find(R"("reason":"CODEC")"), std::string::npos) << cases[4].res.body;
  // A module named by its value works as its number.
  EXPECT_EQ(Get("/v1/tag/list?site_id=1&module=VideoModule").body, R"({"tags":[],"total":0})");
}

TEST_F(SitesTagsE2eTest, AHundredSitesEachWithItsListsAndNoMore) {
  Start();
  ExpectOk(AddSite("第一"));
  const std::string first = SiteId("第一");
  // Fatal, because std::stoll below would throw on an empty id.
  ASSERT_FALSE(first.empty());
  auto lists = MainDbRows(dir_,
                          "SELECT f_key, f_value FROM t_video_option WHERE f_site_id = ? AND "
                          "f_deleted_at = 0 ORDER BY f_key",
                          {std::stoll(first)});
  // Fatal, because both rows are indexed next. Sorting by key puts lang before year.
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0][0], "lang");
  EXPECT_EQ(lists[0][1], "中文,粤语,英文,韩文,日文,意大利,其它");
  EXPECT_EQ(lists[1][0], "year");
  EXPECT_EQ(lists[1][1].substr(0, 15), "2022,2021,2020,");
  // 2022 down to 1980 is 43 years, hence 42 commas between them.
  EXPECT_EQ(Occurrences(lists[1][1], ","), 42);
  EXPECT_EQ(lists[1][1].substr(lists[1][1].size() - 5), ",1980");

  // A taken name leaves no site and no list behind.
  const int64_t options = SqlInt(dir_, "SELECT COUNT(*) FROM t_video_option");
  ExpectFailure(AddSite("第一"), 400, "REQUEST_PARAMETER_ERROR", "站点名已存在");
  // This count has no f_deleted_at filter, so even lists that were added and then soft-deleted
  // would show up.
  EXPECT_EQ(SqlInt(dir_, "SELECT COUNT(*) FROM t_video_option"), options);
  EXPECT_EQ(Live("t_site"), 1);

  // Starts at 2 because the site added above is the first; these 99 fill the limit of 100 exactly.
  // The assertion stops at the first failed add, as the later counts would mean nothing.
  for (int i = 2; i <= 100; ++i) {
    auto res = AddSite("s" + std::to_string(i));
    ASSERT_EQ(res.status, 200) << i << ": " << res.body;
  }
  ExpectFailure(AddSite("s101"), 400, "SITE_COUNT_LIMITED", "保存失败，站点数量已达到100个上限");
  EXPECT_EQ(Live("t_site"), 100);
  // A new site takes the position after the last one, so the hundredth stands at 100 and the
  // refused one took none.
  EXPECT_EQ(SqlInt(dir_, "SELECT MAX(f_order) FROM t_site"), 100);

  // The list: highest position first, 64-bit fields as strings.
  auto page = Get("/v1/site/list?limit=2&site_keyword=s10");
  EXPECT_EQ(page.status, 200) << page.body;
  const std::string s100 = SiteId("s100");
  // The keyword s10 matches s10 and s100, s101 having been refused, which gives the total of 2
  // checked below. s100 has the higher position and comes first. The pattern is anchored at the
  // start only, since the second site follows; just the two times are left open.
  EXPECT_TRUE(std::regex_search(
      page.body, std::regex(R"(^\{"sites":\[\{"site_id":")" + s100 +
                            R"(","site_name":"s100","site_type":1,"site_video_count":"0",)"
                            R"("site_picture_count":"0","site_article_count":"0",)"
                            R"("site_task_count":"0","created_at":"\d+","updated_at":"\d+",)"
                            R"("created_by":"admin","site_order":"100","site_status":1,)")))
      << page.body;
  EXPECT_NE(page.body.find(R"(],"total":2})"), std::string::npos) << page.body;
}

TEST_F(SitesTagsE2eTest, MovesShiftTheSitesBetween) {
  Start();
  std::vector<std::string> ids;
  for (int i = 1; i <= 5; ++i) {
    ExpectOk(AddSite("p" + std::to_string(i)));
    ids.push_back(SiteId("p" + std::to_string(i)));
  }
  // The name and status sent along differ from the stored ones on purpose: with a site_order in
  // the request they must be ignored, which is checked after the last move.
  auto move = [&](const std::string& id, int to) {
    ExpectOk(Post("/v1/site/update", R"({"site_name":"x","site_status":2,"site_id":)" + id +
                                         R"(,"site_order":)" + std::to_string(to) + "}"));
  };
  // Positions in order of creation, not of rank: entry 0 belongs to p1, entry 1 to p2, and so on.
  auto orders = [&] {
    std::vector<int64_t> out;
    for (const auto& id : ids) out.push_back(OrderOf(id));
    return out;
  };
  // p2 goes from 2 to 4, so p3 and p4, which stood at 3 and 4, each step down to 2 and 3. p1 and
  // p5 lie outside the span and stay.
  move(ids[1], 4);
  EXPECT_EQ(orders(), (std::vector<int64_t>{1, 4, 2, 3, 5}));
  // The way back shifts the other way: p3 and p4 step up from 2 and 3 to 3 and 4.
  move(ids[1], 2);
  EXPECT_EQ(orders(), (std::vector<int64_t>{1, 2, 3, 4, 5}));
  // A position past the end is cut to the last one: 99 becomes 5, and p3, p4 and p5 each step down
  // by one.
  move(ids[1], 99);
  EXPECT_EQ(orders(), (std::vector<int64_t>{1, 5, 2, 3, 4}));
  // A move writes no other field.
  EXPECT_EQ(SqlInt(dir_, "SELECT COUNT(*) FROM t_site WHERE f_site_name = 'x'"), 0);

  // An edit without a position writes the five fields, empty icon included.
  MainDbRows(dir_, "UPDATE t_site SET f_icon = 'a.png' WHERE f_id = ?", {std::stoll(ids[0])});
  // No site_icon is sent, so the a.png stored just before must be overwritten with an empty value
  // rather than kept.
  ExpectOk(Post(
      "/v1/site/update",
      R"({"site_name":"改名","site_status":2,"site_introduction":"新","site_id":)" + ids[0] + "}"));
  auto detail = Get("/v1/site/detail?siteId=" + ids[0]);
  EXPECT_EQ(detail.body, R"({"site_id":")" + ids[0] +
                             R"(","site_name":"改名","site_type":1,"site_status":2,"site_icon":"",)"
                             R"("site_icon_type":0,"site_introduction":"新"})");
  // A move of a site that does not exist is the data layer's not-found.
  auto missing =
      Post("/v1/site/update", R"({"site_name":"x","site_status":1,"site_id":7,"site_order":1})");
  EXPECT_EQ(missing.status, 500) << missing.body;
  // The reason is empty here, unlike in the refusals that the routes word themselves.
  EXPECT_EQ(missing.body, ApiFailure(500, "", "record not found"));
}

TEST_F(SitesTagsE2eTest, DeletesAskThePlatformFirst) {
  FakePlatform platform;
  platform.http().On("POST", kContentCheckPath, Reply(200, R"({"use":true})"));
  ServerConfig cfg;
  // Must be set before Start, which hands the configuration to the new process.
  cfg.srv_configure = platform.SrvConfigure({platform.Address()});
  Start(cfg);
  // One site for each outcome: in use at the platform, disabled but with an online video, still
  // enabled, and disabled with only an offline video.
  ExpectOk(AddSite("用中", 2));
  ExpectOk(AddSite("有片", 2));
  ExpectOk(AddSite("启用", 1));
  ExpectOk(AddSite("下线", 2));
  const std::string used = SiteId("用中");
  AddVideo(SiteId("有片"), 1, 501);
  AddVideo(SiteId("下线"), 2, 502);

  ExpectFailure(Post("/v1/site/del", R"({"site_id":)" + used + "}"), 500, "SYSTEM_ERROR",
                "删除失败，站点有定制应用在使用中，不允许被删除");
  auto asked = platform.http().Requests("POST", kContentCheckPath);
  // Exactly one question goes out for one delete. The closing brace in the content_id check below
  // pins the whole number, so id 1 would not match 10.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].body.find(R"("content_type":1)"), std::string::npos) << asked[0].body;
  EXPECT_NE(asked[0].body.find(R"("content_id":)" + used + "}"), std::string::npos)
      << asked[0].body;

  // From here on the platform answers that nothing is in use, so the refusals that follow come
  // from the server's own rules.
  platform.http().On("POST", kContentCheckPath, Reply(200, R"({"use":false})"));
  ExpectFailure(Post("/v1/site/del", R"({"site_id":)" + SiteId("有片") + "}"), 400,
                "OPERATION_NOT_SUPPORTED", "删除失败，站点内有在线内容时不允许被删除");
  // This site holds no video, so its enabled status alone causes the refusal.
  ExpectFailure(Post("/v1/site/del", R"({"site_id":)" + SiteId("启用") + "}"), 400,
                "OPERATION_NOT_SUPPORTED", "不支持当前操作");
  EXPECT_EQ(Live("t_site"), 4);
  const std::string offline = SiteId("下线");
  ExpectOk(Post("/v1/site/del", R"({"site_id":)" + offline + "}"));
  EXPECT_EQ(Live("t_site"), 3);
  // Deleting a site does not delete its videos: the offline one is still a live row.
  EXPECT_EQ(SqlInt(dir_, "SELECT COUNT(*) FROM t_video WHERE f_id = 502 AND f_deleted_at = 0"), 1);

  // Enabled again, an empty site is refused; disabled through the switch, it goes.
  const std::string enabled = SiteId("启用");
  ExpectOk(Post("/v1/status/update", R"({"type":1,"status":2,"id":[)" + enabled + "]}"));
  ExpectOk(Post("/v1/site/del", R"({"site_id":)" + enabled + "}"));
  // Left are the site the platform reported in use and the one with the online video.
  EXPECT_EQ(Live("t_site"), 2);
}

// The site is disabled and empty, so no local rule stands in the way. The delete still fails
// because the platform cannot be asked: no answer counts as a refusal, not as consent.
TEST_F(SitesTagsE2eTest, WithoutAGatewayNothingIsDeleted) {
  Start();
  ExpectOk(AddSite("孤站", 2));
  const std::string id = SiteId("孤站");
  ExpectFailure(Post("/v1/site/del", R"({"site_id":)" + id + "}"), 500, "SYSTEM_ERROR",
                "系统内部错误");
  // SiteId sees live rows only, so getting the same id back proves the site was not even
  // soft-deleted.
  EXPECT_EQ(SiteId("孤站"), id);
}

TEST_F(SitesTagsE2eTest, TheSwitchWritesTheStatusAlone) {
  Start();
  ExpectOk(AddSite("站"));
  const std::string site = SiteId("站");
  const int64_t live = AddVideo(site, 1, 601);
  const int64_t gone = AddVideo(site, 1, 602, 77);
  // The list mixes a live video, a deleted one and 603, which does not exist. The reply is still a
  // success, and only the live row may change.
  ExpectOk(Post("/v1/status/update", R"({"type":2,"status":2,"id":[)" + std::to_string(live) + "," +
                                         std::to_string(gone) + ",603]}"));
  auto rows = MainDbRows(dir_, "SELECT f_id, f_status, f_updated_at FROM t_video ORDER BY f_id");
  ASSERT_EQ(rows.size(), 2u);
  // Status went from 1 to 2 while f_updated_at kept its 100: the switch does not count as an edit.
  EXPECT_EQ(rows[0], (std::vector<std::string>{"601", "2", "100"}));
  // The deleted row keeps status 1.
  EXPECT_EQ(rows[1], (std::vector<std::string>{"602", "1", "100"}));

  // Kind 5 reaches a sub-category as well.
  ExpectOk(Post("/v1/video/categ/add",
                R"({"categ_name":"电影","categ_status":1,"site_id":)" + site + "}"));
  const std::string categ =
      MainDbRows(dir_, "SELECT f_id FROM t_categ WHERE f_name = '电影'")[0][0];
  ExpectOk(Post("/v1/video/subcateg/add",
                R"({"categ_id":)" + categ + R"(,"subcateg_name":"动作","subcateg_status":1})"));
  // Sub-categories are stored in the same table as categories, so the id is looked up the same
  // way.
  const std::string sub = MainDbRows(dir_, "SELECT f_id FROM t_categ WHERE f_name = '动作'")[0][0];
  ExpectOk(Post("/v1/status/update", R"({"type":5,"status":2,"id":[)" + sub + "]}"));
  EXPECT_EQ(SqlInt(dir_, "SELECT f_status FROM t_categ WHERE f_id = ?", {std::stoll(sub)}), 2);
  // The parent keeps its status; switching a sub-category does not reach upwards.
  EXPECT_EQ(SqlInt(dir_, "SELECT f_status FROM t_categ WHERE f_id = ?", {std::stoll(categ)}), 1);
}

TEST_F(SitesTagsE2eTest, TagsAndTheirLinks) {
  Start();
  // All tags go to site 2, which this test does not create; the route accepts the id as given.
  auto add = [&](const std::string& name, int module = 1) {
    return Post("/v1/tag/add", R"({"tag_name":")" + name + R"(","tag_module":)" +
                                   std::to_string(module) + R"(,"site_id":2})");
  };
  // Gives 0 when no live tag has the name, which is how the delete is checked below.
  auto tag_id = [&](const std::string& name) {
    return SqlInt(dir_, "SELECT f_id FROM t_tag WHERE f_name = ? AND f_deleted_at = 0", {name});
  };
  ExpectOk(add("甲"));
  ExpectOk(add("乙"));
  ExpectFailure(add("甲"), 400, "REQUEST_PARAMETER_ERROR", "标签已存在");
  // A tag name has to be unique within its module only, so the name just refused in module 1 is
  // accepted in module 2.
  ExpectOk(add("甲", 2));
  const int64_t a = tag_id("甲");
  // A video that carries the tag.
  MainDbRows(
      dir_,
      "INSERT INTO t_tag_relation (f_module, f_res_id, f_res_name, f_tag_id, f_tag_name, "
      "f_site_id, f_created_at, f_updated_at, f_deleted_at) VALUES (1, 900, 'v', ?, '甲', 2, 1, 1, "
      "0)",
      {a});
  // Reads the link without a filter on f_deleted_at, so it would be returned even if it were
  // soft-deleted.
  auto link = [&] {
    return MainDbRows(dir_,
                      "SELECT f_tag_id, f_tag_name FROM t_tag_relation WHERE f_res_id = 900")[0];
  };

  // An unfinished JSON body: each use adds the new name, the closing quote and the brace.
  const std::string rename = R"({"tag_id":)" + std::to_string(a) + R"(,"tag_name":")";
  ExpectFailure(Post("/v1/tag/update", rename + R"(乙"})"), 400, "REQUEST_PARAMETER_ERROR",
                "标签已存在");
  // The refused rename must leave the name copied into the link as it was.
  EXPECT_EQ(link(), (std::vector<std::string>{std::to_string(a), "甲"}));
  ExpectOk(Post("/v1/tag/update", rename + R"(丙"})"));
  // The link row holds its own copy of the tag name, so a rename has to rewrite it there as well.
  EXPECT_EQ(link(), (std::vector<std::string>{std::to_string(a), "丙"}));

  auto listed = Get("/v1/tag/list?site_id=2&module=1&tag_keyword=丙");
  EXPECT_EQ(listed.status, 200) << listed.body;
  // The whole body must match, with only the time left open. The count of 1 is the single link
  // inserted above, sent as a string like other 64-bit fields.
  EXPECT_TRUE(std::regex_match(listed.body,
                               std::regex(R"(\{"tags":\[\{"tag_id":")" + std::to_string(a) +
                                          R"(","tag_name":"丙","tag_module":1,"tag_count":"1",)"
                                          R"("created_at":"\d+"\}\],"total":1\})")))
      << listed.body;

  ExpectOk(Post("/v1/tag/del", R"({"tag_id":[)" + std::to_string(a) + "]}"));
  // Deleting the tag keeps the link row: its tag id becomes 0 and the last name stays.
  EXPECT_EQ(link(), (std::vector<std::string>{"0", "丙"}));
  EXPECT_EQ(tag_id("丙"), 0);

  // 15 tags of one module: offset 10 with limit 20 gives the last 5 and a total of 15.
  for (int i = 0; i < 13; ++i) ExpectOk(add("t" + std::to_string(i), 3));
  // With the 13 from the loop these two make 15. The first name is still in use in module 1, which
  // does not matter in module 3.
  ExpectOk(add("乙", 3));
  ExpectOk(add("丁", 3));
  // ArticleModule is the name of value 3, the module these tags were added under.
  auto page = Get("/v1/tag/list?site_id=2&module=ArticleModule&offset=10&limit=20");
  EXPECT_EQ(page.status, 200) << page.body;
  EXPECT_EQ(Occurrences(page.body, R"("tag_id")"), 5) << page.body;
  EXPECT_NE(page.body.find(R"("total":15})"), std::string::npos) << page.body;
}

}  // namespace
}  // namespace lr::e2e
