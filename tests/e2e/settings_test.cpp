// The settings API through the real binary: each document route's save and read, the stored
// form, custom sets with one enabled set, and play lines with their numbering and the
// all-or-nothing update.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/e2e/harness/managed_api_test.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/token.h"

namespace lr::e2e {
namespace {

// f_value of the live settings rows of a kind, lowest id first.
std::vector<std::string> StoredValues(const Workdir& dir, int kind) {
  // Starts as null so that the close on the failure path below has a defined value even if the
  // open hands back no handle.
  sqlite3* db = nullptr;
  // Read-only without a create flag: a wrong path fails here instead of leaving a new empty
  // database, and the helper cannot change what the running server stores.
  if (sqlite3_open_v2(MainDbPath(dir).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails, so it has to be closed before
    // the throw. Closing null does nothing.
    sqlite3_close(db);
    throw std::runtime_error("cannot open the main database");
  }
  // The server process has the same file open. The step loop ends on any result other than a row,
  // so a lock held by a writer would look like missing rows. This lets SQLite wait up to 10 s for
  // it instead.
  sqlite3_busy_timeout(db, 10000);
  sqlite3_stmt* st = nullptr;
  // A row is live while f_deleted_at is 0, so one marked as deleted is not returned. The order by
  // f_id makes the result comparable with a fixed vector.
  sqlite3_prepare_v2(db,
                     "SELECT f_value FROM t_system_config WHERE f_deleted_at = 0 AND "
                     "f_config_type = ? ORDER BY f_id",
                     -1, &st, nullptr);
  // Bound parameters count from 1, while the result columns read below count from 0.
  sqlite3_bind_int(st, 1, kind);
  std::vector<std::string> out;
  while (sqlite3_step(st) == SQLITE_ROW) {
    // The text pointer belongs to the statement and is valid only until the next step or the
    // finalize, so each value is copied into a string here.
    out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  }
  // The statement goes first: sqlite3_close refuses to close a connection that still has an
  // unfinalized statement.
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

// The pair identifiers of a reply, in order.
std::vector<std::string> PairIds(const std::string& body) {
  std::vector<std::string> ids;
  // Replies write identifiers as quoted digits, which is what this matches, while the requests in
  // these tests send them as bare numbers. The quote before id keeps longer keys that merely end
  // in id from matching.
  std::regex id(R"re("id":"(\d+)")re");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), id); it != std::sregex_iterator();
       ++it) {
    // Group 1 is the digits alone. It is copied, so the result outlives the body, which may be a
    // temporary of the caller's expression.
    ids.push_back((*it)[1]);
  }
  return ids;
}

class SettingsApiTest : public ManagedApiTest {
 protected:
  // Looks for the two fields as substrings, so their place in the reply and any further fields do
  // not matter. The closing quote is part of each search, so a longer value that only begins with
  // the expected text fails.
  void ExpectFailure(const HttpResponse& res, int status, const std::string& reason,
                     const std::string& message) {
    EXPECT_EQ(res.status, status) << res.body;
    // An empty reason is still checked: the search is then for a reason field that is present and
    // holds the empty string.
    EXPECT_NE(res.body.find(R"("reason":")" + reason + R"(")"), std::string::npos) << res.body;
    EXPECT_NE(res.body.find(R"("message":")" + message + R"(")"), std::string::npos) << res.body;
  }
};

// Each case saves a document, reads it back through its reader and then looks at the row itself.
// The bodies mix camelCase and snake_case keys, names and numbers for list values, and an unknown
// key: imgType ["png",3] with foo comes back as img_type [1,3], without foo.
TEST_F(SettingsApiTest, EachDocumentRouteSavesWhatItsReaderGivesBack) {
  struct Case {
    // The f_config_type the document is stored under. Each case has its own, so the cases do not
    // overwrite one another.
    int kind;
    std::string save;  // "POST path" with a body, or a GET path with its query
    // Left empty for the route that saves by GET, where the query carries the value.
    std::string body;
    std::string read;
    std::string reply;   // the reply form
    std::string stored;  // the stored form, with its own escapes
  } cases[] = {
      {1, "/v1/system/image_set/create", R"({"volume":2048,"imgType":["png",3],"foo":1})",
       "/v1/system/image_set/get", R"({"volume":2048,"img_type":[1,3]})",
       R"({"volume":2048,"img_type":[1,3]})"},
      {3, "/v1/system/get_movie_set/create",
       R"({"interface_type":1,"doubanMovieAddr":"http://m","douban_cover_addr":"http://c"})",
       "/v1/system/get_movie_set/get",
       R"({"interface_type":1,"douban_movie_addr":"http://m","douban_person_addr":"",)"
       R"("douban_cover_addr":"http://c"})",
       R"({"interface_type":1,"douban_movie_addr":"http://m","douban_cover_addr":"http://c"})"},
      {2, "/v1/system/img_domain_set/create", R"({"movie_cover":"a.com","advCover":"<b>&"})",
       "/v1/system/img_domain_set/get",
       R"({"movie_cover":"a.com","atlas_cover":"","article_cover":"","person_cover":"",)"
       R"("atlas_content_cover":"","adv_cover":"<b>&"})",
       R"({"movie_cover":"a.com","adv_cover":"\u003cb\u003e\u0026"})"},
      {5, "/v1/system/img_blank_set/create", R"({"ipList":["1.1.1.1","2.2.2.2"]})",
       "/v1/system/img_blank_set/get", R"({"ip_list":["1.1.1.1","2.2.2.2"]})",
       R"({"ip_list":["1.1.1.1","2.2.2.2"]})"},
      {7, "/v1/system/collect/video/create",
       R"({"sync_cover":1,"randomScore":[6.5,10],"put_rule":["actors",0],"update_rule":[17,18],)"
       R"("title_filter":"a:b\nc:d"})",
       "/v1/system/collect/video/get",
       R"({"sync_cover":1,"put_in_time":0,"update_type":0,"random_popularity":0,"random_play":[],)"
       R"("random_score":[6.5,10],"put_rule":[2,0],"update_rule":[17,18],"title_filter":"a:b\nc:d",)"
       R"("title_replace":""})",
       R"({"sync_cover":1,"random_score":[6.5,10],"put_rule":[2,0],"update_rule":[17,18],)"
       R"("title_filter":"a:b\nc:d"})"},
      {8, "/v1/system/collect/atlas/create", R"({"random_score":[1,2],"update_rule":["intro"]})",
       "/v1/system/collect/atlas/get",
       R"({"sync_cover":0,"put_in_time":0,"random_popularity":0,"random_play":[],)"
       R"("random_score":[1,2],"put_rule":[],"update_rule":[3],"title_filter":"","title_replace":""})",
       R"({"random_score":[1,2],"update_rule":[3]})"},
      {9, "/v1/system/collect/article/create", R"({"put_in_time":1,"put_rule":[2]})",
       "/v1/system/collect/article/get",
       R"({"sync_cover":0,"put_in_time":1,"random_popularity":0,"random_play":[],)"
       R"("random_score":[],"put_rule":[2],"update_rule":[],"title_filter":"","title_replace":""})",
       R"({"put_in_time":1,"put_rule":[2]})"},
      {10, "/v1/system/collect/person/create",
       R"({"random_views":[5,6],"putRule":["gender"],"update_rule":[20]})",
       "/v1/system/collect/person/get",
       R"({"sync_cover":0,"random_popularity":0,"random_views":[5,6],"put_rule":[2],)"
       R"("update_rule":[20],"title_filter":"","title_replace":""})",
       R"({"random_views":[5,6],"put_rule":[2],"update_rule":[20]})"},
      {6, "/v1/system/base/create", R"({"cms_code":"station-1"})", "/v1/system/base/get",
       R"({"cms_code":"station-1"})", R"({"cms_code":"station-1"})"},
      {11, "/v1/system/preferences/create?set=a%20b%26c", "", "/v1/system/preferences/get",
       R"({"set":"a b&c"})", R"({"set":"a b\u0026c"})"},
  };
  for (const auto& c : cases) {
    // Only the preferences route has a query in its path. Its a%20b%26c must come back as "a b&c",
    // so the encoded & may not split the value.
    const bool by_get = c.save.find('?') != std::string::npos;
    ExpectOk(by_get ? Get(c.save) : Post(c.save, c.body));
    auto read = Get(c.read);
    EXPECT_EQ(read.status, 200) << c.read;
    // Compares the whole body, so field order and the zero values of unset fields are part of what
    // is checked.
    EXPECT_EQ(read.body, c.reply) << c.read;
    // Comparing with a vector of one element checks the number of live rows as well as the text.
    EXPECT_EQ(StoredValues(dir_, c.kind), std::vector<std::string>{c.stored}) << c.save;
  }
  // A second save of each kind overwrites its one row.
  ExpectOk(Post("/v1/system/image_set/create", "{}"));
  // Without a query there is no value to set, so this save also stores an empty document.
  ExpectOk(Get("/v1/system/preferences/create"));
  // The new document replaces the old one rather than being merged into it: the volume of 2048
  // saved above is gone.
  EXPECT_EQ(StoredValues(dir_, 1), std::vector<std::string>{"{}"});
  EXPECT_EQ(StoredValues(dir_, 11), std::vector<std::string>{"{}"});
  // A stored but empty document reads as zeros. The defaults apply only when no row exists, as the
  // next test shows with a volume of 10485760.
  ExpectOk(Get("/v1/system/image_set/get"), R"({"volume":0,"img_type":[]})");
}

// Must read before anything is saved, since even an empty stored document would switch these
// defaults off. They differ by document: the video rules come filled in, while the movie addresses
// are empty.
TEST_F(SettingsApiTest, ReadersWithNothingStoredGiveTheDefaults) {
  ExpectOk(Get("/v1/system/collect/video/get"),
           R"({"sync_cover":0,"put_in_time":0,"update_type":0,"random_popularity":0,)"
           R"("random_play":[1000,3000],"random_score":[6,10],"put_rule":[0,2,3],)"
           R"("update_rule":[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16],"title_filter":"",)"
           R"("title_replace":""})");
  ExpectOk(Get("/v1/system/get_movie_set/get"),
           R"({"interface_type":0,"douban_movie_addr":"","douban_person_addr":"",)"
           R"("douban_cover_addr":""})");
  ExpectOk(Get("/v1/system/image_set/get"), R"({"volume":10485760,"img_type":[0,1,2,3,4]})");
  ExpectOk(Get("/v1/system/more_actions/get"),
           R"({"num_site":0,"num_open_site":0,"num_ban_site":0,"num_adv":0,"num_open_adv":0,)"
           R"("num_ban_adv":0,"collect_resource":0,"collect_cron":0,"configured":0,)"
           R"("not_configured":0,"system_info":0})");
}

// A valid save comes before each refused one, so a refusal that still overwrote or cleared the row
// would show in the stored values at the end.
TEST_F(SettingsApiTest, RefusedSavesStoreNothing) {
  ExpectOk(Post("/v1/system/image_set/create", R"({"volume":100})"));
  ExpectFailure(Post("/v1/system/image_set/create", R"({"volume":-1})"), 500, "",
                "上传图片体积不能小于0kb");
  ExpectOk(Post("/v1/system/collect/video/create", R"({"random_score":[7.5]})"));
  // JSON numbers cannot express NaN, so it is sent as a string. The expected answer is the general
  // system error, not a validation message.
  ExpectFailure(Post("/v1/system/collect/video/create", R"({"random_score":["NaN"]})"), 500,
                "SYSTEM_ERROR", "系统内部错误");
  EXPECT_EQ(StoredValues(dir_, 1), std::vector<std::string>{R"({"volume":100})"});
  EXPECT_EQ(StoredValues(dir_, 7), std::vector<std::string>{R"({"random_score":[7.5]})"});
}

// An empty code removes the live row instead of storing an empty document, whether the body is
// empty or names the code as "". The last save finds nothing left to delete and must still
// succeed.
TEST_F(SettingsApiTest, AnEmptyCheckCodeDeletesTheBaseSettings) {
  ExpectOk(Post("/v1/system/base/create", R"({"cms_code":"abc"})"));
  ExpectOk(Post("/v1/system/base/create", ""));
  EXPECT_TRUE(StoredValues(dir_, 6).empty());
  ExpectOk(Get("/v1/system/base/get"), R"({"cms_code":""})");
  ExpectOk(Post("/v1/system/base/create", R"({"cms_code":""})"));
}

TEST_F(SettingsApiTest, RoutesNeedAToken) {
  // Calls made directly on server_ carry no token, unlike the fixture's own Get and Post.
  EXPECT_EQ(server_->Get("/v1/system/image_set/get").status, 401);
  EXPECT_EQ(server_->Post("/v1/system/image_set/create", "{}").status, 401);
  // Sent with the token, so the 404 comes from the verb and is not hidden behind a 401.
  EXPECT_EQ(Get("/v1/system/image_set/create").status, 404);  // the wrong verb
  for (const char* path : {"/v1/system/upgrade/get_info", "/v1/system/upgrade",
                           "/v1/system/domain/replace?before_domain=a&after_domain=b"}) {
    EXPECT_EQ(server_->Get(path).status, 401) << path;
  }
}

// Sets all share kind 4 with one row each, unlike the documents above, which keep one row per
// kind. Status 1 is the enabled state, and both create and update must refuse a second set in it.
TEST_F(SettingsApiTest, CustomSetsKeepOneEnabledSet) {
  std::string title30, title31;
  // Each character takes three bytes in UTF-8, so this title is 90 bytes long. That it is accepted
  // below while 31 characters are refused shows that the limit counts characters, not bytes.
  for (int i = 0; i < 30; ++i) title30 += "标";
  title31 = title30 + "题";
  ExpectFailure(Post("/v1/system/custom_set/create",
                     R"({"title":")" + title31 + R"(","logo":"/l","icon":"/i","status":1})"),
                400, "VALIDATOR",
                "invalid AddCustomSetReq.Title: value length must be between 1 and 30 runes, "
                "inclusive");
  ExpectFailure(
      Post("/v1/system/custom_set/create", R"({"title":"t","logo":"/l","icon":"/i","status":3})"),
      400, "VALIDATOR", "invalid AddCustomSetReq.Status: value must be in list [0 1 2]");

  ExpectOk(
      Post("/v1/system/custom_set/create",
           R"({"title":")" + title30 + R"(","logo":"/l","icon":"/i","logo_shape":1,"status":1})"));
  ExpectFailure(
      Post("/v1/system/custom_set/create", R"({"title":"b","logo":"/l","icon":"/i","status":1})"),
      400, "REQUEST_ERROR", "已存在启用的自定义配置");
  // With no status given the set gets 0, so it does not clash with the enabled one.
  ExpectOk(Post("/v1/system/custom_set/create", R"({"title":"b","logo":"/l","icon":"/i"})"));
  // The two accepted sets only: none of the three refused creations left a row.
  EXPECT_EQ(StoredValues(dir_, 4).size(), 2u);

  auto list = Get("/v1/system/custom_set/list");
  ASSERT_EQ(list.status, 200) << list.body;
  std::smatch m;
  // The match keeps iterators into list.body, which therefore has to stay alive and unchanged
  // while m is used. An assertion, because the captures below mean nothing without a match.
  ASSERT_TRUE(std::regex_search(
      list.body, m,
      std::regex(
          R"re(\{"id":"(\d+)","title":"b","logo":"/l","icon":"/i","logo_shape":0,"status":0,"create_at":"(\d+)"\})re")))
      << list.body;
  const std::string b_id = m[1];
  const std::string b_created = m[2];

  ExpectFailure(Post("/v1/system/custom_set/update",
                     R"({"id":)" + b_id + R"(,"title":"b","logo":"/l","icon":"/i","status":1})"),
                400, "REQUEST_ERROR", "已存在启用的自定义配置");
  // Status 2 is allowed beside an enabled set. The create_at of 7 is ignored: the read that
  // follows expects the creation time captured from the list.
  ExpectOk(Post(
      "/v1/system/custom_set/update",
      R"({"id":)" + b_id + R"(,"title":"b2","logo":"/l","icon":"/i","status":2,"create_at":7})"));
  ExpectOk(Get("/v1/system/custom_set/get?id=" + b_id),
           R"({"custom_set":{"id":")" + b_id +
               R"(","title":"b2","logo":"/l","icon":"/i","logo_shape":0,"status":2,"create_at":")" +
               b_created + R"("}})");
  ExpectOk(Get("/v1/system/custom_set/delete?id=" + b_id));
  ExpectFailure(Get("/v1/system/custom_set/get?id=" + b_id), 404, "RESOURCE_NOT_FOUND",
                "资源为未找到");
  // An id of 0 is turned down by validation with 400, before the lookup that answers 404 for the
  // deleted set.
  ExpectFailure(Get("/v1/system/custom_set/get?id=0"), 400, "VALIDATOR",
                "invalid GetCustomSetReq.Id: value must be greater than 0");
}

// The steps build on each other: A takes number 1 and B number 2, and the later updates, deletes
// and the reuse of a number depend on that order.
TEST_F(SettingsApiTest, PlayLinesAreNumberedGroupedAndUpdatedAllOrNothing) {
  ExpectOk(Post("/v1/system/playline/create",
                R"({"line_name":"A","domain_seed":[{"domain":"a1.com","seed_mark":"s1"},)"
                R"({"domain":"a2.com","seed_mark":"s2"}],"remark":"first"})"));
  // Uses the mark s1 that A already has: marks need to be unique only within one line. The keys
  // are in camelCase here and must be accepted too.
  ExpectOk(Post("/v1/system/playline/create",
                R"({"lineName":"B","domainSeed":[{"domain":"b1.com","seedMark":"s1"}]})"));
  ExpectFailure(Post("/v1/system/playline/create",
                     R"({"line_name":"A","domain_seed":[{"domain":"x","seed_mark":"x"}]})"),
                400, "REQUEST_PARAMETER_ERROR", "播放线路名称已存在");
  ExpectFailure(Post("/v1/system/playline/create",
                     R"({"line_name":"C","domain_seed":[{"domain":"x","seed_mark":"m"},)"
                     R"({"domain":"y","seed_mark":"m"}]})"),
                400, "REQUEST_PARAMETER_ERROR", "同一线路下，种源服务器标识不可重复");
  ExpectFailure(Post("/v1/system/playline/create",
                     R"({"line_name":"C","domain_seed":[{"domain":"x","seed_mark":""}]})"),
                400, "VALIDATOR",
                "invalid AddPlayLineReq.DomainSeed[0]: embedded message failed validation | "
                "caused by: invalid DomainSeedBase.SeedMark: value length must be between 1 and "
                "30 runes, inclusive");

  auto a = Get("/v1/system/playline/get?line_name=A");
  ASSERT_EQ(a.status, 200) << a.body;
  auto a_ids = PairIds(a.body);
  // Stops the test here if the count is wrong, since a_ids is indexed from now on.
  ASSERT_EQ(a_ids.size(), 2u);
  // The identifiers are chosen by the server, so they are spliced into the expected text. Status 1
  // and order 1 were never sent: the server fills them in.
  EXPECT_EQ(a.body, R"({"play_line":{"line_name":"A","domain_seed":[{"domain":"a1.com",)"
                    R"("seed_mark":"s1","id":")" +
                        a_ids[0] + R"("},{"domain":"a2.com","seed_mark":"s2","id":")" + a_ids[1] +
                        R"("}],"status":1,"order":1,"remark":"first"}})");
  auto b = Get("/v1/system/playline/get?line_name=B");
  EXPECT_NE(b.body.find(R"("order":2)"), std::string::npos) << b.body;

  // The second pair names no row: the first pair's change is rolled back with it.
  ExpectFailure(Post("/v1/system/playline/update",
                     R"({"line_name":"A2","order":1,"domain_seed":[{"id":)" + a_ids[0] +
                         R"(,"domain":"changed.com","seed_mark":"s1"},)"
                         R"({"id":1,"domain":"x.com","seed_mark":"s9"}]})"),
                400, "REQUEST_PARAMETER_ERROR", "更新播放线路域名不存在");
  // Equality with the earlier body shows that neither the new name A2 nor the changed domain
  // survived the failed update.
  EXPECT_EQ(Get("/v1/system/playline/get?line_name=A").body, a.body);
  // The number selects the line to update and line_name is only its new name: A exists, yet order
  // 9 finds nothing.
  ExpectFailure(
      Post("/v1/system/playline/update",
           R"({"line_name":"A","order":9,"domain_seed":[{"domain":"x","seed_mark":"x"}]})"),
      400, "REQUEST_PARAMETER_ERROR", "更新播放线路不存在");
  // Order 1 is line A, so this would rename A to the name B already has.
  ExpectFailure(
      Post("/v1/system/playline/update",
           R"({"line_name":"B","order":1,"domain_seed":[{"domain":"x","seed_mark":"x"}]})"),
      400, "REQUEST_PARAMETER_ERROR", "播放线路名称已存在");

  // Changes one pair and adds one; the remark stays as stored where the request has none.
  ExpectOk(Post(
      "/v1/system/playline/update",
      R"({"line_name":"A","order":1,"domain_seed":[{"id":)" + a_ids[0] +
          R"(,"domain":"changed.com","seed_mark":"s1"},{"domain":"a3.com","seed_mark":"s3"}]})"));
  auto a2 = Get("/v1/system/playline/get?line_name=A");
  auto a2_ids = PairIds(a2.body);
  // Two pairs before, one changed and one added, makes three: a pair the request does not mention
  // is kept, so removing one takes the delete route.
  ASSERT_EQ(a2_ids.size(), 3u) << a2.body;
  EXPECT_NE(a2.body.find(R"("domain":"changed.com","seed_mark":"s1")"), std::string::npos);
  EXPECT_NE(a2.body.find(R"("domain":"a3.com","seed_mark":"s3")"), std::string::npos);
  EXPECT_NE(a2.body.find(R"("domain":"a2.com","seed_mark":"s2")"), std::string::npos);

  // Deletes: one pair by id, a whole line by name, never with neither.
  ExpectOk(Post("/v1/system/playline/delete", R"({"id":)" + a_ids[1] + "}"));
  EXPECT_EQ(PairIds(Get("/v1/system/playline/get?line_name=A").body).size(), 2u);
  ExpectFailure(Post("/v1/system/playline/delete", "{}"), 500, "DB_OPERATION_ERROR",
                "数据库操作错误");
  ExpectOk(Post("/v1/system/playline/delete", R"({"line_name":"B"})"));
  // A missing play line answers 400, where a missing custom set answers 404.
  ExpectFailure(Get("/v1/system/playline/get?line_name=B"), 400, "REQUEST_PARAMETER_ERROR",
                "播放线路不存在");

  // B held the highest number: the next line takes it again.
  ExpectOk(Post("/v1/system/playline/create",
                R"({"line_name":"C","domain_seed":[{"domain":"c.com","seed_mark":"c"}]})"));
  EXPECT_NE(Get("/v1/system/playline/get?line_name=C").body.find(R"("order":2)"),
            std::string::npos);
  auto list = Get("/v1/system/playline/list");
  ASSERT_EQ(list.status, 200) << list.body;
  // Two pairs left in A and one in C.
  EXPECT_EQ(PairIds(list.body).size(), 3u) << list.body;
  EXPECT_NE(list.body.find(R"("line_name":"A")"), std::string::npos);
  EXPECT_NE(list.body.find(R"("line_name":"C")"), std::string::npos);
}

}  // namespace
}  // namespace lr::e2e
