// The collection source routes through the real binary with an operator's token: a source added,
// listed, shown, edited, switched, moved, stopped and deleted, the refusals with their texts, the
// run and film lists over stored rows, and the site list's count of a site's running tasks.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/harness/main_db.h"
#include "tests/e2e/harness/managed_api_test.h"
#include "tests/e2e/harness/reply_text.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/token.h"

namespace lr::e2e {
namespace {

// Drives the collection source routes of a real server process and checks both the HTTP replies
// and the rows left in the main database. SetUp stores one site and keeps its id in site_, because
// a source can be created only for a site that exists. The tests build create bodies with Source,
// turn a name back into an id with IdOf, and read single columns through Cell. States that no
// request here produces, such as a running source, finished runs and tasks, are written straight
// into the tables with SQL before the routes are asked about them.
class CollectSourcesE2eTest : public ManagedApiTest {
 protected:
  // The base set-up has to run before the first Post. The site's id is looked up by name, as the
  // add reply is checked for its status alone. A failed ASSERT here makes GoogleTest skip the test
  // body, so no test runs with an empty site_.
  void SetUp() override {
    ManagedApiTest::SetUp();
    auto site = Post("/v1/site/add", R"({"site_name":"主站","site_type":1,"site_status":1})");
    ASSERT_EQ(site.status, 200) << site.body;
    site_ = MainDbText(dir_, "SELECT f_id FROM t_site WHERE f_site_name = '主站'");
  }

  // Both arguments are spliced in unescaped: name must hold no quote or backslash, and site goes
  // in without quotes, so it must read as a JSON number. The kinds are sent by name and
  // site_category_id as a string, which lets the first test check how they are converted for
  // storage.
  std::string Source(const std::string& name, const std::string& site) const {
    return R"({"name":")" + name +
           R"(","resource_type":1,"content_type":1,"collect_addr":"http://127.0.0.1:9",)"
           R"("seed_key":"0123456789abcdef","video_resource_type":["p2p","m3u8"],)"
           R"("data_handing":1,"site_id":)" +
           site +
           R"(,"status":1,"bind":[{"origin_category":"电影","site_category":"影片",)"
           R"("site_category_id":"12"}],"res_description":"说明"})";
  }
  std::string IdOf(const std::string& name) {
    return MainDbText(dir_, "SELECT f_id FROM t_collect WHERE f_name = ? AND f_deleted_at = 0",
                      {name});
  }
  std::string Cell(const std::string& sql, const std::string& id) {
    return MainDbText(dir_, sql, {static_cast<int64_t>(std::stoll(id))});
  }

  // Kept as decimal text because it is pasted into request bodies and expected replies; the log
  // test converts it to a number for binding.
  std::string site_;
};

TEST_F(CollectSourcesE2eTest, ASourceIsAddedListedShownAndEdited) {
  ExpectOk(Post("/v1/collect/create", Source("源站", site_)));
  const std::string id = IdOf("源站");
  ASSERT_NE(id, "<none>");
  // The names p2p and m3u8 from the request are stored as the numbers 1 and 3.
  EXPECT_EQ(Cell("SELECT f_video_resource_type FROM t_collect WHERE f_id = ?", id), "[1,3]");
  // The string "12" is stored as the number 12, and binding fields the request left out are absent
  // here, although the info reply below fills them with empty strings and zeros.
  EXPECT_EQ(Cell("SELECT f_category_bind FROM t_collect WHERE f_id = ?", id),
            R"([{"origin_category":"电影","site_category":"影片","site_category_id":12}])");

  // A pattern for one source object, shared by the info and list replies, so JSON braces and
  // brackets are escaped. Interface type 2 and order 1 were not in the request and show what a
  // create fills in. The last piece needs the re delimiter, since the capture group followed by a
  // quote would end a plain raw string. Group 1 is update_at.
  const std::string view =
      R"(\{"id":")" + id +
      R"(","name":"源站","resource_type":1,"content_type":1,"collect_addr":"http://127.0.0.1:9",)"
      R"("seed_key":"0123456789abcdef","video_resource_type":\[1,3\],"other_param":"",)"
      R"("data_handing":1,"site_id":")" +
      site_ +
      R"(","site_name":"主站","interface_type":2,"order":1,"status":1,)"
      R"("bind":\[\{"origin_category":"电影","origin_sub_category":"","site_category":"影片",)"
      R"("site_category_id":"12","site_sub_category":"","site_sub_category_id":"0","num":0\}\],)"
      R"re("res_description":"说明","update_at":"(\d+)","collect_at":"0"\})re";
  auto info = Get("/v1/collect/info?collect_id=" + id);
  ASSERT_EQ(info.status, 200) << info.body;
  std::smatch m;
  // regex_match has to cover the whole body, so an extra or missing field fails. The matches point
  // into info.body, which must stay unchanged until group 1 has been read.
  ASSERT_TRUE(std::regex_match(info.body, m, std::regex(R"(\{"collect":)" + view + R"(\})")))
      << info.body;
  EXPECT_NE(m[1].str(), "0");
  // The list shows the newest film's time, which no seed site answered here.
  auto list = Get("/v1/collect/list?name=源");
  ASSERT_EQ(list.status, 200) << list.body;
  ASSERT_TRUE(
      std::regex_match(list.body, m, std::regex(R"(\{"list":\[)" + view + R"(\],"total":1\})")))
      << list.body;
  EXPECT_EQ(m[1].str(), "0");

  // Refusals, and nothing stored for them.
  struct Case {
    std::string path, body, want;
  };
  // The create cases reuse a taken name and name a site that does not exist. The update case
  // inserts an id right after the opening brace, giving {"id":5,"name":... for a source that is
  // not there.
  const std::vector<Case> cases = {
      {"/v1/collect/create", Source("源站", site_),
       ApiFailure(400, "REQUEST_PARAMETER_ERROR", "采集名称已存在")},
      {"/v1/collect/create", Source("新源", "999"),
       ApiFailure(400, "REQUEST_PARAMETER_ERROR", "绑定站点不存在")},
      {"/v1/collect/update", std::string(Source("新源", site_)).replace(1, 0, R"("id":5,)"),
       ApiFailure(400, "REQUEST_PARAMETER_ERROR", "修改采集不存在")},
  };
  for (const Case& c : cases) {
    auto res = Post(c.path, c.body);
    EXPECT_EQ(res.status, 400) << c.body;
    EXPECT_EQ(res.body, c.want) << c.body;
  }
  // The count has no f_deleted_at condition, so even a row stored and then soft-deleted by a
  // refused request would show up.
  EXPECT_EQ(MainDbText(dir_, "SELECT COUNT(*) FROM t_collect"), "1");

  // An edit with no kinds, no bindings and interface type 0 stores exactly that.
  ExpectOk(Post("/v1/collect/update",
                R"({"id":")" + id +
                    R"(","name":"源站二","resource_type":2,"content_type":1,"data_handing":2,)"
                    R"("site_id":)" +
                    site_ + R"(,"interface_type":0,"status":2})"));
  // Lists missing from an edit replace the stored ones and read back as null, while the info reply
  // below still shows them as empty arrays.
  EXPECT_EQ(Cell("SELECT f_video_resource_type FROM t_collect WHERE f_id = ?", id), "null");
  EXPECT_EQ(Cell("SELECT f_category_bind FROM t_collect WHERE f_id = ?", id), "null");
  // A 0 that was sent is kept, unlike the create above, where leaving the field out gave 2.
  EXPECT_EQ(Cell("SELECT f_interface_type FROM t_collect WHERE f_id = ?", id), "0");
  EXPECT_EQ(Cell("SELECT f_name FROM t_collect WHERE f_id = ?", id), "源站二");
  info = Get("/v1/collect/info?collect_id=" + id);
  EXPECT_NE(info.body.find(R"("video_resource_type":[],)"), std::string::npos) << info.body;
  EXPECT_NE(info.body.find(R"("bind":[],)"), std::string::npos) << info.body;
}

TEST_F(CollectSourcesE2eTest, StatusOrderStopAndDeleteOfSources) {
  for (const char* name : {"A", "B", "C"})
    ExpectOk(Post("/v1/collect/create", Source(name, site_)));
  const std::string a = IdOf("A"), b = IdOf("B"), c = IdOf("C");
  // Status 3 marks a source as being collected. It is set by SQL because no run takes place here,
  // and it is what makes B refuse the requests below.
  MainDbRows(dir_, "UPDATE t_collect SET f_status = 3 WHERE f_id = ?", {std::stoll(b)});

  ExpectOk(Post("/v1/collect/status/update", R"({"id":")" + a + R"(","status":2})"));
  EXPECT_EQ(Cell("SELECT f_status FROM t_collect WHERE f_id = ?", a), "2");
  // C is listed before B on purpose: the batch works in order and keeps what it did before the
  // refusal, so C ends at 2 although the reply is an error.
  auto refused = Post("/v1/collect/status/batch_update",
                      R"({"batch_id":[")" + c + R"(",")" + b + R"("],"status":2})");
  EXPECT_EQ(refused.body, ApiFailure(400, "REQUEST_PARAMETER_ERROR",
                                     "采集资源点:" + b + "正在采集中，不能更改状态"));
  EXPECT_EQ(Cell("SELECT f_status FROM t_collect WHERE f_id = ?", c), "2");
  // Deleting a running source answers 500, where the status change above answered 400.
  auto busy = Post("/v1/collect/delete", R"({"id":")" + b + R"("})");
  EXPECT_EQ(busy.status, 500);
  EXPECT_EQ(busy.body, ApiFailure(500, "SYSTEM_ERROR", "该采集资源点正在采集中，不支持删除操作"));

  // Moving A to place 3 leaves B at 1 and C at 2, so the places stay 1 to 3 without a gap or a
  // duplicate.
  ExpectOk(Post("/v1/collect/order/update", R"({"id":")" + a + R"(","order":3})"));
  EXPECT_EQ(Cell("SELECT f_order FROM t_collect WHERE f_id = ?", a), "3");
  EXPECT_EQ(Cell("SELECT f_order FROM t_collect WHERE f_id = ?", b), "1");
  EXPECT_EQ(Cell("SELECT f_order FROM t_collect WHERE f_id = ?", c), "2");
  auto missing = Post("/v1/collect/order/update", R"({"id":42,"order":1})");
  EXPECT_EQ(missing.body, ApiFailure(404, "RESOURCE_NOT_FOUND", "采集资源点不存在"));

  // The stop has to come before the delete: it takes B from 3 back to 1, and B refused deletion
  // while it was at 3.
  ExpectOk(Post("/v1/collect/stop", R"({"id":")" + b + R"("})"));
  EXPECT_EQ(Cell("SELECT f_status FROM t_collect WHERE f_id = ?", b), "1");
  ExpectOk(Post("/v1/collect/batch_delete", R"({"ids":[")" + b + R"(",")" + c + R"("]})"));
  auto gone = Post("/v1/collect/delete", R"({"id":")" + b + R"("})");
  EXPECT_EQ(gone.body, ApiFailure(404, "RESOURCE_NOT_FOUND", "资源为未找到"));
  // B and C are deleted, so A alone is left in the total.
  auto list = Get("/v1/collect/list");
  EXPECT_NE(list.body.find(R"("total":1})"), std::string::npos) << list.body;
}

TEST_F(CollectSourcesE2eTest, RunAndFilmListsAndTheSitesRunningTasks) {
  ExpectOk(Post("/v1/collect/create", Source("源", site_)));
  const int64_t source = std::stoll(IdOf("源"));
  const int64_t site = std::stoll(site_);
  // Fixed ids and times make the replies below predictable down to the last character.
  MainDbRows(dir_,
             "INSERT INTO t_collect_log (f_id, f_collect_id, f_resource_name, f_resource_type, "
             "f_content_type, f_site_id, f_site_name, f_success, f_failed, f_created_at) "
             "VALUES (1234567890, ?, '源', 1, 1, ?, '主站', 3, 1, 1700000000)",
             {source, site});
  MainDbRows(dir_,
             "INSERT INTO t_collect_detail (f_id, f_log_id, f_resource_name, f_category, "
             "f_sub_category, f_site_category_id, f_site_sub_category_id, data_type, status, "
             "remark, f_created_at) VALUES (1234567891, 1234567890, '片', '电影', '动作', 12, 0, "
             "1, 2, '视频已存在，只新增', 1700000000)");

  // Both ends of the range equal the row's creation time, so this passes only if both bounds are
  // inclusive.
  auto logs =
      Get("/v1/collect/log/list?resource_name=源&start_time=1700000000&end_time=1700000000");
  EXPECT_EQ(logs.status, 200) << logs.body;
  EXPECT_EQ(logs.body, R"({"list":[{"id":"1234567890","collect_id":")" + std::to_string(source) +
                           R"(","collect_time":"1700000000","resource_name":"源",)"
                           R"("resource_type":1,"content_type":1,"site_id":")" +
                           site_ +
                           R"(","site_name":"主站","num_success":3,"num_fail":1}],"total":1})");
  // The range ends 1000 seconds before the film's time and the film is still listed, so the times
  // do not narrow this list. The id in the reply is the log's 1234567890, not the film row's
  // 1234567891.
  auto films =
      Get("/v1/collect/log_detail/list?log_id=1234567890&start_time=1699999000&"
          "end_time=1699999000");
  EXPECT_EQ(films.body,
            R"({"list":[{"id":"1234567890","name":"片","category":"电影","sub_category":"动作",)"
            R"("data_type":1,"status":2,"collect_time":"1700000000",)"
            R"("fail_reason":"视频已存在，只新增","is_bind":true}],"total":1})");

  // Enabled and running tasks of the site's live sources count; a disabled one does not.
  for (auto [id, status] :
       {std::pair{int64_t{11}, int64_t{1}}, {int64_t{12}, int64_t{3}}, {int64_t{13}, int64_t{2}}}) {
    MainDbRows(dir_,
               "INSERT INTO t_collect_task (f_id, f_name, f_collect_id, f_collect_name, "
               "f_collect_scope, f_task_rule, f_content_distribute, f_content_type, f_price_set, "
               "f_status, f_order, f_created_at, f_updated_at, f_deleted_at) "
               "VALUES (?, 't', ?, '源', 1, 1, 1, 1, 1, ?, 0, 1, 1, 0)",
               {id, source, status});
  }
  // Tasks 11 at status 1 and 12 at status 3 make the 2; task 13 at status 2 is left out.
  auto sites = Get("/v1/site/list");
  EXPECT_NE(sites.body.find(R"("site_task_count":"2")"), std::string::npos) << sites.body;
}

}  // namespace
}  // namespace lr::e2e
