// The served front-end routes through the real binary over a seeded catalogue: the category
// list, advertisements, templates, the person list and popularity reports.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "internal/util/timeutil/date.h"
#include "tests/e2e/harness/main_db.h"
#include "tests/e2e/harness/reply_text.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/shared_server_test.h"
#include "tests/e2e/harness/token.h"

namespace lr::e2e {
namespace {

// The first cell of a query as an integer; 0 for no row.
int64_t Int(const Workdir& dir, const std::string& sql) {
  // The handle is read-only and lives for one query, so a check can't change the data it reads and
  // holds no lock between calls.
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(MainDbPath(dir).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // A failed open can still leave a handle that has to be released; closing a null one does
    // nothing.
    sqlite3_close(db);
    throw std::runtime_error("cannot open the main database");
  }
  // The server process works on the same database file. A lock it holds makes the query wait up to
  // 10 seconds instead of failing at once.
  sqlite3_busy_timeout(db, 10000);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    // The message belongs to the connection, so it is copied before the close that ends it.
    std::string why = sqlite3_errmsg(db);
    sqlite3_close(db);
    throw std::runtime_error(sql + ": " + why);
  }
  // A NULL cell and a failed step read as 0 too. Checks that expect 0 therefore use COUNT(*),
  // which yields a row even when nothing matches.
  int64_t v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
  // The statement goes before the connection: sqlite3_close refuses to close while one is still
  // open.
  sqlite3_finalize(st);
  sqlite3_close(db);
  return v;
}

// The reply text of one category made by Seed. Only what differs between rows is passed in; status
// 1, site 1 and the times 10 and 20 are fixed here and must match the seed. The id, parent, order,
// site and times are quoted, while module, status and position are bare numbers. CategJson(4, 1,
// 8, 0) gives id "4", name "c4", parent_id "1", order "8" and position 0.
std::string CategJson(int id, int parent, int order, int position) {
  const std::string i = std::to_string(id);
  return R"({"id":")" + i + R"(","module":1,"name":"c)" + i + R"(","cover":"","parent_id":")" +
         std::to_string(parent) + R"(","order":")" + std::to_string(order) +
         R"(","status":1,"site_id":"1","position":)" + std::to_string(position) +
         R"(,"created_at":"10","updated_at":"20"})";
}

// The tests of this suite share one server and one database, so a row changed by one test stays
// changed for the next. UpdatePopularity writes only to videos, day rows and extra rows, which the
// other tests here do not read.
class AppDeliveryTest : public SharedServerTest<AppDeliveryTest> {
 protected:
  // Seed only inserts rows and creates no table, and it reaches the database through dir_, so the
  // server has to be started first.
  static void SetUpTestSuite() {
    StartServer();
    Seed();
  }

  static void Seed() {
    // Builds one INSERT that ends in a semicolon, so that calls can be joined with +. The name is
    // "c" and the id, and the times are 10 and 20, as CategJson expects.
    auto categ = [](int id, int parent, int order, int status, int site, int position) {
      return "INSERT INTO t_categ (f_id, f_module, f_name, f_cover, f_parent_id, f_order, "
             "f_status, f_site_id, f_position, f_created_at, f_updated_at, f_deleted_at) VALUES (" +
             std::to_string(id) + ", 1, 'c" + std::to_string(id) + "', '', " +
             std::to_string(parent) + ", " + std::to_string(order) + ", " + std::to_string(status) +
             ", " + std::to_string(site) + ", " + std::to_string(position) + ", 10, 20, 0);";
    };
    std::string sql;
    // Positions 1 and 3 show at the top; 0 and 2 do not; 5 is hidden, 6 of another site.
    sql += categ(1, 0, 5, 1, 1, 1) + categ(2, 0, 9, 1, 1, 3) + categ(3, 0, 7, 1, 1, 2) +
           categ(4, 1, 8, 1, 1, 0) + categ(5, 0, 11, 2, 1, 1) + categ(6, 0, 12, 1, 2, 1);
    // Advertisement 3 has the highest order but status 2, so it would head the list if hidden rows
    // were let through. Of the other two, order 7 comes before order 2.
    sql +=
        "INSERT INTO t_advertising (f_id, f_type, f_order, f_name, f_library_id, f_image_type, "
        "f_image, f_world_style, f_show_position, f_show_time, f_jump_addr, f_status, "
        "f_created_at, f_updated_at, f_deleted_at) VALUES "
        "(1, 3, 2, 'a1', 4, 2, 'http://i/1.png', '', '[1,2]', 5, 'http://j', 1, 10, 20, 0),"
        "(2, 1, 7, 'a2', 4, 1, '/2.png', 'w', '[3]', 0, '', 1, 11, 21, 0),"
        "(3, 1, 9, 'a3', 4, 1, '/3.png', '', '[]', 0, '', 2, 12, 22, 0);";
    // Template 8 is live, since f_deleted_at is 0, though its status is 2. Template 9 has a
    // deletion time and must answer as not found.
    sql +=
        "INSERT INTO t_template (f_id, f_name, f_type, f_style, f_video_site_id, "
        "f_article_site_id, f_picture_site_id, f_adv_lib_id, f_create_admin_id, "
        "f_publish_status, f_publish_time, f_data, f_status, f_created_at, f_updated_at, "
        "f_deleted_at) VALUES "
        "(8, 'home', 1, 's1', 11, 12, 13, 4, 7, 2, 0, '{\"a\":[1]}', 2, 30, 40, 0),"
        "(9, 'gone', 1, '', 0, 0, 0, 0, 7, 1, 0, '', 1, 30, 40, 5);";
    // Videos 1 to 4 of site 1, popularity 10.
    for (int id = 1; id <= 4; ++id) {
      // The popularity of 10 is the base from which UpdatePopularity counts. Video 4 is kept
      // untouched for its failure case.
      sql +=
          "INSERT INTO t_video (f_id, f_name, f_status, f_price_type, f_site_id, f_popularity, "
          "f_play_url, f_created_at, f_updated_at, f_deleted_at) VALUES (" +
          std::to_string(id) + ", 'v', 1, 1, 1, 10, '[]', 1, 1, 0);";
    }
    // Person 3 is the newest and has nationality cn, but status 2 keeps it out of both lists.
    sql +=
        "INSERT INTO t_person (f_id, f_name, f_name_eng, f_name_alias, f_nationality, f_status, "
        "f_site_id, f_popularity, f_created_at, f_updated_at, f_deleted_at) VALUES "
        "(1, 'p1', 'e1', 'a1', 'cn', 1, 1, 0, 5, 5, 0),"
        "(2, 'p2', 'e2', 'a2', 'jp', 1, 1, 0, 6, 6, 0),"
        "(3, 'p3', 'e3', 'a3', 'cn', 2, 1, 0, 7, 7, 0);";
    MainDbExec(*dir_, sql);
  }
};

TEST_F(AppDeliveryTest, CategoryQuery) {
  struct Case {
    std::string query;
    long status;
    std::string body;
  };
  // Failed checks are gathered into one message in a fixed order, joined by semicolons. With no
  // order given, the highest f_order comes first: 9, then 5. Type 2 finds category 4, the only one
  // with a parent. The paged case sorts the visible rows upwards as 5, 7, 8, 9, skips one and
  // takes two, which gives categories 3 and 4; the total stays 4 because it counts the rows before
  // paging.
  const std::vector<Case> cases = {
      {"?site_id=0&limit=600&module=1", 400, Refused("列表取值条数范围: 0-500;站点ID不能为空")},
      {"?site_id=0&limit=600", 400,
       Refused("列表取值条数范围: 0-500;模块类型不能为空;站点ID不能为空")},
      {"?site_id=1&module=4&position=3", 400, Refused("位置只能为1 2;模块类型只能为1 2 3")},
      {"?site_id=1&module=1&order=ASC", 400, Refused("排序方式只能为 asc(正序-默认)desc(倒序)")},
      {"?site_id=1&module=1&position=1", 200,
       R"({"list":[)" + CategJson(2, 0, 9, 3) + "," + CategJson(1, 0, 5, 1) + R"(],"total":"2"})"},
      {"?site_id=1&module=1&type=2", 200,
       R"({"list":[)" + CategJson(4, 1, 8, 0) + R"(],"total":"1"})"},
      {"?site_id=1&module=1&limit=2&offset=1&order=asc", 200,
       R"({"list":[)" + CategJson(3, 0, 7, 2) + "," + CategJson(4, 1, 8, 0) + R"(],"total":"4"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    auto res = server_->Get("/v1/app/category_query" + c.query);
    EXPECT_EQ(res.status, c.status);
    // The whole body is compared, so field order and the quoting of numbers are pinned as well.
    EXPECT_EQ(res.body, c.body);
  }
}

TEST_F(AppDeliveryTest, AdvertisingAndTemplate) {
  const std::string kinds =
      "广告类型范围: 1: 启动广告 2: 弹窗广告 3: 轮播广告 4: 横幅广告 5: 底部广告 6: 播放前广告 "
      "7: 播放暂停广告 8: 专栏广告";
  struct Case {
    std::string path;
    long status;
    std::string body;
  };
  // An unknown library is an empty list with 200, while an unknown template is a 404. Several
  // reply keys differ from their columns: f_image is sent as image_url and f_world_style as
  // word_style.
  const std::vector<Case> cases = {
      {"/v1/app/advertising?library_id=0", 400, Refused("广告库ID不能为空")},
      {"/v1/app/advertising?library_id=4&type=9", 400, Refused(kinds)},
      {"/v1/app/advertising?library_id=99", 200, R"({"list":[],"total":"0"})"},
      {"/v1/app/advertising?library_id=4", 200,
       R"({"list":[{"id":"2","type":1,"order":7,"name":"a2","library_id":"4","image_type":1,)"
       R"("image_url":"/2.png","word_style":"w","show_position":"[3]","show_time":0,)"
       R"("jump_addr":"","status":1,"created_at":"11","updated_at":"21"},)"
       R"({"id":"1","type":3,"order":2,"name":"a1","library_id":"4","image_type":2,)"
       R"("image_url":"http://i/1.png","word_style":"","show_position":"[1,2]","show_time":5,)"
       R"("jump_addr":"http://j","status":1,"created_at":"10","updated_at":"20"}],"total":"2"})"},
      {"/v1/app/template?id=0", 400, Refused("模板ID不能为空")},
      {"/v1/app/template?id=9", 404,
       R"({"code":404,"reason":"RESOURCE_NOT_FOUND","message":"模板不存在","metadata":{}})"},
      // In the recycle bin and unpublished, still answered; site_id is the creating admin.
      {"/v1/app/template?id=8", 200,
       R"({"id":"8","name":"home","style":"s1","video_site_id":"11","article_site_id":"12",)"
       R"("picture_site_id":"13","adv_lib_id":"4","site_id":"7","data":"{\"a\":[1]}",)"
       R"("updated_at":"40","created_at":"30"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto res = server_->Get(c.path);
    EXPECT_EQ(res.status, c.status);
    EXPECT_EQ(res.body, c.body);
  }
}

TEST_F(AppDeliveryTest, ActorList) {
  auto res = server_->Get("/v1/app/actor?site_id=1&nationality=cn");
  EXPECT_EQ(res.status, 200);
  // Only the start of the record and the end of the reply are pinned; the person fields between
  // them are left open.
  EXPECT_NE(res.body.find(R"({"list":[{"id":"1","name":"p1","name_alias":"a1","name_eng":"e1",)"),
            std::string::npos)
      << res.body;
  EXPECT_NE(res.body.find(R"(],"total":"1"})"), std::string::npos) << res.body;
  // Without a sort the creation time decides, newest first: person 2 (6) comes before person 1
  // (5).
  auto all = server_->Get("/v1/app/actor?site_id=1");
  EXPECT_NE(all.body.find(R"({"list":[{"id":"2",)"), std::string::npos) << all.body;  // newest
  auto bad = server_->Get("/v1/app/actor?site_id=1&sort=name");
  EXPECT_EQ(bad.status, 400);
  EXPECT_EQ(bad.body, Refused("排序字段仅支持 created_at(创建时间-默认) updated_at(更新时间)"));
}

TEST_F(AppDeliveryTest, UpdatePopularity) {
  // The day row made below carries the start of today, so that a report finds it as the current
  // row and raises it instead of adding another.
  const int64_t z = util::GetZeroHourTimestamp();
  // Video 1 has a day row and an extra row; 2 and 3 have none.
  MainDbExec(
      *dir_,
      "INSERT INTO t_pop_day (f_id, f_res_id, f_module, f_pop_day, f_created_at, f_updated_at, "
      "f_deleted_at) VALUES (501, 1, 1, 40, " +
          std::to_string(z) +
          ", 0, 0);"
          "INSERT INTO t_extra (f_id, f_res_id, f_module, f_pop_total, f_pop_like, f_pop_view, "
          "f_pop_compensated, f_created_at, f_updated_at, f_deleted_at) VALUES "
          "(601, 1, 1, 70, 3, 0, 0, 1, 1, 0);");
  auto post = [](const std::string& body) {
    return server_->Post("/v1/app/update_popularity", body);
  };
  // Reads the stored value from the database, because a successful report answers only an empty
  // object.
  auto popularity = [](int id) {
    return Int(*dir_, "SELECT f_popularity FROM t_video WHERE f_id = " + std::to_string(id));
  };

  auto no_id = post(R"({"module":1})");
  EXPECT_EQ(no_id.status, 400);
  EXPECT_EQ(no_id.body, Refused("资源ID不能为空"));
  auto no_module = post(R"({"resource_id":"1"})");
  EXPECT_EQ(no_module.status, 400);
  EXPECT_EQ(no_module.body, Refused("模块不能为空"));
  // A like is worth 100 points, and this is the smallest count whose hundredfold no longer fits:
  // 9223372036854775900 is above the int64 maximum of 9223372036854775807. The refusal must come
  // before anything is written, as the sums below start from the seeded values.
  auto overflow = post(R"({"resource_id":"1","module":1,"pop_like":"92233720368547759"})");
  EXPECT_EQ(overflow.status, 400);
  EXPECT_EQ(overflow.body, Refused("人气增量超出范围"));

  // One like adds 100 to the video (10 to 110), to the day row (40 to 140) and to the extra total
  // (70 to 170), but just 1 to the like count (3 to 4). The site_id of 9 is not the video's site,
  // and the report counts all the same.
  auto like = post(R"({"resource_id":"1","module":1,"pop_like":1,"site_id":9})");
  EXPECT_EQ(like.status, 200);
  EXPECT_EQ(like.body, "{}");
  EXPECT_EQ(popularity(1), 110);
  EXPECT_EQ(Int(*dir_, "SELECT f_pop_day FROM t_pop_day WHERE f_id = 501"), 140);
  EXPECT_EQ(Int(*dir_, "SELECT f_pop_total FROM t_extra WHERE f_id = 601"), 170);
  EXPECT_EQ(Int(*dir_, "SELECT f_pop_like FROM t_extra WHERE f_id = 601"), 4);

  // Taking a like back lowers the like count from 4 to 3 and leaves the popularity and the day row
  // where they were.
  auto unlike = post(R"({"resource_id":"1","module":1,"pop_like":-1})");
  EXPECT_EQ(unlike.body, "{}");
  EXPECT_EQ(popularity(1), 110);
  EXPECT_EQ(Int(*dir_, "SELECT f_pop_day FROM t_pop_day WHERE f_id = 501"), 140);
  EXPECT_EQ(Int(*dir_, "SELECT f_pop_like FROM t_extra WHERE f_id = 601"), 3);

  // Three videos, one with a day row: that row rises once, two rows are made.
  auto three = post(R"({"resource_id_list":[1,"2",3],"module":1,"pop_view":5})");
  EXPECT_EQ(three.body, "{}");
  EXPECT_EQ(Int(*dir_, "SELECT COUNT(*) FROM t_pop_day WHERE f_res_id = 1"), 1);
  EXPECT_EQ(Int(*dir_, "SELECT f_pop_day FROM t_pop_day WHERE f_id = 501"), 145);
  // These videos had no rows before, so the new day and extra rows hold just the 5 of this report,
  // while the popularity rises from 10 to 15.
  for (int id : {2, 3}) {
    SCOPED_TRACE(id);
    const std::string of = " WHERE f_res_id = " + std::to_string(id) + " AND f_module = 1";
    EXPECT_EQ(popularity(id), 15);
    EXPECT_EQ(Int(*dir_, "SELECT COUNT(*) FROM t_pop_day" + of), 1);
    EXPECT_EQ(Int(*dir_, "SELECT f_pop_day FROM t_pop_day" + of), 5);
    EXPECT_EQ(Int(*dir_, "SELECT f_pop_view FROM t_extra" + of), 5);
  }

  // A failure at the extra step leaves every record as it was.
  MainDbExec(
      *dir_,
      "CREATE TRIGGER no_extra BEFORE INSERT ON t_extra BEGIN SELECT RAISE(ABORT, 'x'); END;");
  // Video 4 has no extra row, so its first report has to insert one and meets the trigger. The
  // earlier cases could not show this for video 1, whose extra row is only updated.
  auto failed = post(R"({"resource_id":"4","module":1,"pop_like":1})");
  // Dropped before the checks, since the database is shared and a trigger left behind would break
  // later reports.
  MainDbExec(*dir_, "DROP TRIGGER no_extra;");
  EXPECT_EQ(failed.status, 500);
  // The reply carries a general message; the trigger's own text does not reach the client.
  EXPECT_EQ(failed.body,
            R"({"code":500,"reason":"InternalServerErr","message":"服务器上发生了错误",)"
            R"("metadata":{}})");
  // Popularity still 10 and no day row: the writes of a failed report are undone together.
  EXPECT_EQ(popularity(4), 10);
  EXPECT_EQ(Int(*dir_, "SELECT COUNT(*) FROM t_pop_day WHERE f_res_id = 4"), 0);
}

}  // namespace
}  // namespace lr::e2e
