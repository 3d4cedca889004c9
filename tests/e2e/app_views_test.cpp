// The front-end views through the real binary over a seeded catalogue: video details and
// lists, a person's videos and a video's cast, atlas and article details and chapters, and
// resource summaries.
#include <gtest/gtest.h>

#include <google/protobuf/util/json_util.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "lumenreel/v1/app/app.pb.h"
#include "tests/e2e/harness/main_db.h"
#include "tests/e2e/harness/proto_reply.h"
#include "tests/e2e/harness/reply_text.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/shared_server_test.h"

namespace lr::e2e {
namespace {

namespace app_api = ::api::duvevi_vovi::v1::app;

// Builds SQL rows for a small catalogue, loads them once into the database behind a running
// server, then checks what the front-end routes answer and which counters they move. The row
// builders return INSERT text, Seed passes it to Exec, and the tests send requests through server_
// and read stored values back with Cell. Data is split by site id: videos in site 1, a person and
// a cast in site 2, summaries in sites 3 to 5, atlas and article views in site 5. A new test that
// views video 101, person 201 or atlas 501 shifts the counts expected here.
std::string Video(int id, int categ, int status, int site, int created,
                  const std::string& extra_cols = "", const std::string& extra_vals = "") {
  // The extra columns and values are pasted directly behind f_deleted_at and its 0, so a non-empty
  // pair must begin with a comma and list both in the same order. The score is stored in tenths:
  // 83 comes back as 8.3.
  return "INSERT INTO t_video (f_id, f_name, f_categ_id, f_status, f_price_type, f_site_id, "
         "f_popularity, f_score, f_play_url, f_created_at, f_updated_at, f_deleted_at" +
         extra_cols + ") VALUES (" + std::to_string(id) + ", 'v" + std::to_string(id) + "', " +
         std::to_string(categ) + ", " + std::to_string(status) + ", 1, " + std::to_string(site) +
         ", 10, 83, '[]', " + std::to_string(created) + ", " + std::to_string(created) + ", 0" +
         extra_vals + ")";
}

// Position is fixed at 3, which puts the category on the recommendation page. A higher order lists
// first: category 21 with order 9 comes before 22 with order 5.
std::string CategRow(int id, int order, int site, int module) {
  return "INSERT INTO t_categ (f_id, f_module, f_name, f_cover, f_parent_id, f_order, f_status, "
         "f_site_id, f_position, f_created_at, f_updated_at, f_deleted_at) VALUES (" +
         std::to_string(id) + ", " + std::to_string(module) + ", 'c" + std::to_string(id) +
         "', '', 0, " + std::to_string(order) + ", 1, " + std::to_string(site) + ", 3, 1, 1, 0)";
}

// Joins a person to a video of the same site. The name goes into the SQL between quotes without
// escaping, so it must not contain a single quote. The cast view hands the type back unchanged, 1
// for persons 201 to 203 and 2 for 204.
std::string Link(int video, int person, const std::string& name, int type, int site) {
  return "INSERT INTO t_video_person (f_video_id, f_person_id, f_person_name, f_type, f_site_id, "
         "f_created_at, f_updated_at, f_deleted_at) VALUES (" +
         std::to_string(video) + ", " + std::to_string(person) + ", '" + name + "', " +
         std::to_string(type) + ", " + std::to_string(site) + ", 1, 1, 0)";
}

// server_ and dir_ are reached from static functions, so they belong to the suite and not to one
// test. A counter raised by one test is still raised when the next one runs.
class AppViewsTest : public SharedServerTest<AppViewsTest> {
 protected:
  // gtest runs this once before the first test, not before each one, so the fixed ids are inserted
  // a single time.
  static void SetUpTestSuite() {
    StartServer();
    Seed();
  }

  // Runs the statements one at a time in the given order and drops the result, since an INSERT has
  // no rows to give back.
  static void Exec(const std::vector<std::string>& statements) {
    for (const std::string& s : statements) MainDbRows(*dir_, s);
  }

  // Creation times set the expected order, with the larger number being the newer row: 40, 30, 20
  // and 10 make site 2 read 211, 212, 213, 214. Status 1 marks a row the views show and status 2
  // one they hide.
  static void Seed() {
    // Site 1: video 101 (tags a, b) with two visible videos in its category, one hidden, one
    // of another category; 106 is disabled. The site has a "lang" option list, no "year".
    Exec({CategRow(10, 1, 1, 1), Video(101, 10, 1, 1, 5), Video(102, 10, 1, 1, 4),
          Video(103, 10, 1, 1, 3), Video(104, 10, 2, 1, 2), Video(105, 11, 1, 1, 1),
          Video(106, 10, 2, 1, 6),
          "INSERT INTO t_tag_relation (f_id, f_module, f_res_id, f_res_name, f_tag_id, "
          "f_tag_name, f_site_id, f_created_at, f_updated_at, f_deleted_at) VALUES "
          "(1, 1, 101, 'v101', 7, 'a', 1, 1, 1, 0), (2, 1, 101, 'v101', 8, 'b', 1, 1, 1, 0)",
          "INSERT INTO t_video_option (f_id, f_key, f_value, f_site_id, f_created_at, "
          "f_updated_at, f_deleted_at) VALUES (1, 'lang', '[\"zh\"]', 1, 1, 1, 0)"});
    // Site 2: person 201's videos, newest first A 211 (c21), B 212 (c22), C 213 (c21), D 214
    // (c21); c21 orders before c22. Video 211's cast: 201 (avatar, role 301), 202 (vertical
    // cover only), 203 (hidden person, role with a cover), 204 (director, no role); 201's
    // older role 303 loses to 301.
    Exec({CategRow(21, 9, 2, 1), CategRow(22, 5, 2, 1), Video(211, 21, 1, 2, 40),
          Video(212, 22, 1, 2, 30), Video(213, 21, 1, 2, 20), Video(214, 21, 1, 2, 10),
          Link(211, 201, "p201", 1, 2), Link(212, 201, "p201", 1, 2), Link(213, 201, "p201", 1, 2),
          Link(214, 201, "p201", 1, 2), Link(211, 202, "p202", 1, 2), Link(211, 203, "p203", 1, 2),
          Link(211, 204, "p204", 2, 2),
          "INSERT INTO t_person (f_id, f_name, f_avatar, f_avatar_type, f_cover_vertical, "
          "f_cover_vertical_type, f_status, f_site_id, f_popularity, f_created_at, f_updated_at, "
          "f_deleted_at) VALUES (201, 'p201', 'av', 2, 'cv1', 1, 1, 2, 0, 1, 1, 0),"
          "(202, 'p202', '', 0, 'cv2', 1, 1, 2, 0, 1, 1, 0),"
          "(203, 'p203', 'av3', 1, '', 0, 2, 2, 0, 1, 1, 0),"
          "(204, 'p204', '', 0, '', 0, 1, 2, 0, 1, 1, 0)",
          "INSERT INTO t_role (f_id, f_name, f_video_id, f_video_name, f_person_id, "
          "f_person_name, f_status, f_cover, f_cover_type, f_site_id, f_popularity, "
          "f_created_at, f_updated_at, f_deleted_at) VALUES "
          "(301, 'hero', 211, 'v211', 201, 'p201', 1, 'rc1', 1, 2, 0, 5, 5, 0),"
          "(303, 'older', 211, 'v211', 201, 'p201', 1, 'rc0', 1, 2, 0, 1, 1, 0),"
          "(302, 'ghost', 211, 'v211', 203, 'p203', 1, 'rc3', 2, 2, 0, 1, 1, 0)"});
    // Site 3: summaries. 311 has play line 2 with episodes A and B; 312's play sources nest
    // past any sane depth. Site 4: videos 1, 2, 3 created in that order.
    std::string deep = "[{\"number\":2,\"x\":" + std::string(5000, '[') + std::string(5000, ']') +
                       ",\"urls\":[{\"name\":\"A\"},{\"name\":\"B\"}]}]";
    // The nested array of 312 stands before urls that do name episodes A and B, so a parser that
    // got through it would produce "deep B", and one that stops at the depth gives no episode.
    // Video 311 has a vertical cover alone while 312 has both, which separates the two cover
    // choices.
    Exec(
        {"INSERT INTO t_video (f_id, f_name, f_status, f_price_type, f_price, f_site_id, "
         "f_cover_vertical, f_cover_horizontal, f_play_url, f_created_at, f_updated_at, "
         "f_deleted_at) VALUES (311, 'show', 1, 2, 9, 3, 'vc', '', "
         "'[{\"number\":1,\"urls\":[{\"name\":\"X\"}]},{\"number\":2,\"urls\":[{\"name\":\"A\"},"
         "{\"name\":\"B\"}]}]', 1, 1, 0),"
         "(312, 'deep', 1, 1, 0, 3, 'vc', 'hc', '" +
             deep + "', 1, 1, 0)",
         Video(1, 0, 1, 4, 1), Video(2, 0, 1, 4, 2), Video(3, 0, 1, 4, 3)});
    // Site 5: atlas 501 (two chapters), disabled atlas 502 (one chapter), article 601 (two
    // chapters).
    Exec(
        {"INSERT INTO t_picture (f_id, f_name, f_price_type, f_status, f_site_id, f_chapter_count, "
         "f_picture_count, f_popularity, f_cover_vertical, f_cover_horizontal, f_created_at, "
         "f_updated_at, f_deleted_at) VALUES (501, 'pic', 0, 1, 5, 2, 7, 3, 'pv', 'ph', 1, 1, 0),"
         "(502, 'off', 0, 2, 5, 1, 1, 0, '', '', 1, 1, 0)",
         "INSERT INTO t_picture_chapter (f_id, f_picture_id, f_number, f_name, f_url, "
         "f_created_at, f_updated_at, f_deleted_at) VALUES (1, 501, 1, 'ch1', 'u1', 1, 1, 0),"
         "(2, 501, 2, 'ch2', 'u2', 1, 1, 0), (3, 502, 1, 'only', 'u3', 1, 1, 0)",
         "INSERT INTO t_article (f_id, f_name, f_price_type, f_status, f_site_id, f_chapter_count, "
         "f_popularity, f_created_at, f_updated_at, f_deleted_at) VALUES "
         "(601, 'art', 1, 1, 5, 2, 0, 1, 1, 0)",
         "INSERT INTO t_article_chapter (f_id, f_article_id, f_number, f_name, f_url, "
         "f_created_at, f_updated_at, f_deleted_at) VALUES (1, 601, 1, 'a1', 'text1', 1, 1, 0),"
         "(2, 601, 2, 'a2', 'text2', 1, 1, 0)"});
  }

  // Reads one value as text, which is why counts and popularity are compared with strings such as
  // "0".
  static std::string Cell(const std::string& sql) { return MainDbText(*dir_, sql); }
};

// The refusals come first because they must leave no t_extra record; once a view has succeeded,
// the zero count could no longer be checked.
TEST_F(AppViewsTest, VideoDetails) {
  const std::string views = "SELECT COUNT(*) FROM t_extra WHERE f_res_id = 101 AND f_module = 1";
  // A limit above 500 is refused as a whole with status 400; it is not cut down to the maximum.
  auto bad_limit = server_->Get("/v1/app/video_details?id=101&site_id=1&limit=600");
  EXPECT_EQ(bad_limit.status, 400);
  EXPECT_EQ(bad_limit.body, Refused("列表取值条数范围: 0-500"));
  auto disabled = server_->Get("/v1/app/video_details?id=106&site_id=1&limit=3");
  EXPECT_EQ(disabled.body, Missing("视频不存在"));
  auto no_id = server_->Get("/v1/app/video_details?site_id=1");
  EXPECT_EQ(no_id.body, Refused("视频ID不能为空"));
  // Neither the refused requests for 101 nor the one for the disabled 106 has recorded a view.
  EXPECT_EQ(Cell(views), "0");
  EXPECT_EQ(Cell("SELECT COUNT(*) FROM t_extra WHERE f_res_id = 106"), "0");

  // Two rounds show both the first view, which starts the record, and a later one that adds to it.
  // Round 1 expects popularity 10 and one view, round 2 popularity 11 and two views.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    auto res = server_->Get("/v1/app/video_details?id=101&site_id=1&limit=3");
    ASSERT_EQ(res.status, 200) << res.body;
    auto msg = ParseReply<app_api::GetVideoRes>(res);
    // The tags are matched in the raw text as one comma-joined string, in the order a then b.
    EXPECT_NE(res.body.find(R"("tags":"a,b")"), std::string::npos) << res.body;
    EXPECT_EQ(msg.video().id(), 101);
    EXPECT_FLOAT_EQ(msg.video().score(), 8.3f);
    EXPECT_EQ(msg.video().popularity(), 10 + (round - 1));  // read before this view counts
    // Of the other videos in site 1, 104 and 106 have status 2 and 105 is in category 11, which
    // leaves 102 and 103. The requested limit of 3 is larger than that, and 101 does not fill the
    // gap itself.
    EXPECT_EQ(msg.like_list().total(), 2);
    std::vector<int64_t> like;
    for (const auto& v : msg.like_list().list()) {
      like.push_back(v.id());
      EXPECT_EQ(v.tags(), "");
    }
    // The order of the similar videos is not part of the contract here, so the ids are sorted
    // before they are compared.
    std::sort(like.begin(), like.end());
    EXPECT_EQ(like, (std::vector<int64_t>{102, 103}));
    // The record in the reply already includes the current view, unlike the popularity above,
    // which lags one behind.
    EXPECT_EQ(msg.extra().pop_view(), round);
    EXPECT_EQ(msg.extra().res_id(), 101);
  }
}

TEST_F(AppViewsTest, VideoListsAndFilter) {
  // 501 is the first value outside the allowed range.
  auto hot = server_->Get("/v1/app/video_recommend?site_id=1&hot_limit=501");
  EXPECT_EQ(hot.status, 400);
  EXPECT_EQ(hot.body, Refused("列表取值条数范围: 0-500"));

  auto rec = server_->Get("/v1/app/video_recommend?site_id=1&latest_limit=2");
  ASSERT_EQ(rec.status, 200) << rec.body;
  auto r = ParseReply<app_api::VideoRecommendRes>(rec);
  // The limit cuts the list to two entries, while the total still counts the four visible videos
  // 101, 102, 103 and 105.
  EXPECT_EQ(r.latest_list().list_size(), 2);
  EXPECT_EQ(r.latest_list().total(), 4);
  ASSERT_EQ(r.category_list_size(), 1);  // position 3 shows on the home page
  EXPECT_EQ(r.category_list(0).category().id(), 10);
  // Category 10 holds five videos, but 104 and 106 are hidden, so 101, 102 and 103 remain.
  EXPECT_EQ(r.category_list(0).list().total(), 3);

  auto filter = server_->Get("/v1/app/video_filter?site_id=1");
  ASSERT_EQ(filter.status, 200) << filter.body;
  // Checked on the raw text because a parsed message would not tell a null "year" from a missing
  // one. It also pins "year" before "lang" and the id as a quoted number.
  EXPECT_NE(filter.body.find(R"("year":null,"lang":{"id":"1","key":"lang")"), std::string::npos)
      << filter.body;

  auto search = server_->Get("/v1/app/video_search?site_id=2&keyword=v21&limit=1");
  ASSERT_EQ(search.status, 200) << search.body;
  auto s = ParseReply<app_api::SearchRes>(search);
  // The keyword v21 is part of the names v211 to v214, so four videos match in spite of limit=1,
  // and none of the persons p201 to p204 does.
  EXPECT_EQ(s.video_list().list_size(), 4);  // paging is not applied
  EXPECT_EQ(s.actor_list().list_size(), 0);

  // This list does apply its limit: two of the four videos of person 201 come back, starting with
  // the newest, and the total stays 4.
  auto list = server_->Get("/v1/app/video?site_id=2&person_id=201&limit=2");
  ASSERT_EQ(list.status, 200) << list.body;
  auto l = ParseReply<app_api::VideoList>(list);
  ASSERT_EQ(l.list_size(), 2);
  EXPECT_EQ(l.list(0).id(), 211);
  EXPECT_EQ(l.total(), 4);

  // A site id of 0 counts as not given, hence the message that it must not be empty.
  auto nav = server_->Get("/v1/app/video_navigation?site_id=0");
  EXPECT_EQ(nav.body, Refused("站点ID不能为空"));
}

// Follows two counters, the person's and the role's popularity, through refused, plain and
// role-bearing requests. The steps depend on each other, since the expected values add up from the
// seeded 0.
TEST_F(AppViewsTest, ActorWithVideo) {
  const std::string person_pop = "SELECT f_popularity FROM t_person WHERE f_id = 201";
  const std::string role_pop = "SELECT f_popularity FROM t_role WHERE f_id = 301";
  auto no_site = server_->Get("/v1/app/actor_with_video?person_id=201&site_id=0");
  EXPECT_EQ(no_site.body, Refused("站点ID不能为空"));
  auto no_person = server_->Get("/v1/app/actor_with_video?person_id=0&site_id=2");
  EXPECT_EQ(no_person.body, Refused("资源ID不能为空"));
  EXPECT_EQ(Cell(person_pop), "0");

  // Flattens one category's videos to their ids and keeps the reply order, so the comparisons
  // below also check the sorting.
  auto ids = [](const app_api::ActorWithVideoRes::List& entry) {
    std::vector<int64_t> out;
    for (const auto& v : entry.video_list()) out.push_back(v.id());
    return out;
  };
  // c21 and c22 hold the video ids expected under categories 21 and 22.
  struct Case {
    std::string query;
    std::vector<int64_t> c21, c22;
  };
  // The offset runs over the person's whole list, while the limit caps each category. Skipping two
  // of 211, 212, 213, 214 leaves 213 and 214, both in category 21, and 22 is still listed though
  // empty. With limit 1, category 21 keeps 211 and 22 keeps 212.
  const std::vector<Case> cases = {
      {"&offset=2", {213, 214}, {}},
      {"&offset=0&limit=1", {211}, {212}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    auto res = server_->Get("/v1/app/actor_with_video?person_id=201&site_id=2" + c.query);
    ASSERT_EQ(res.status, 200) << res.body;
    auto msg = ParseReply<app_api::ActorWithVideoRes>(res);
    ASSERT_EQ(msg.list_size(), 2);
    EXPECT_EQ(msg.list(0).category().id(), 21);
    EXPECT_EQ(ids(msg.list(0)), c.c21);
    EXPECT_EQ(msg.list(1).category().id(), 22);
    EXPECT_EQ(ids(msg.list(1)), c.c22);
  }
  // The two successful requests above added one each and the refused ones nothing. No role_id was
  // sent, so the role has not moved.
  EXPECT_EQ(Cell(person_pop), "2");
  EXPECT_EQ(Cell(role_pop), "0");
  auto with_role = server_->Get("/v1/app/actor_with_video?person_id=201&site_id=2&role_id=301");
  EXPECT_EQ(with_role.status, 200);
  // Naming the role raises both counters: the person goes from 2 to 3 and role 301 from 0 to 1.
  EXPECT_EQ(Cell(person_pop), "3");
  EXPECT_EQ(Cell(role_pop), "1");

  // Reading a person counts nothing.
  auto actor = server_->Get("/v1/app/actor_details?id=201&site_id=2");
  EXPECT_EQ(actor.status, 200);
  EXPECT_EQ(Cell(person_pop), "3");
  // Person 203 has status 2 and is answered as missing, although the cast of video 211 still lists
  // that person.
  EXPECT_EQ(server_->Get("/v1/app/actor_details?id=203&site_id=2").body, Missing("演员不存在"));
}

// Covers how a cast entry picks its name, cover and role when parts of them are absent or the
// person is hidden.
TEST_F(AppViewsTest, VideoRole) {
  EXPECT_EQ(server_->Get("/v1/app/video_role?id=0&site_id=2").body, Refused("视频ID不能为空"));
  auto res = server_->Get("/v1/app/video_role?id=211&site_id=2");
  ASSERT_EQ(res.status, 200) << res.body;
  // The total is "0" even though the list carries four entries, so the size of the list has to be
  // taken from the list itself.
  EXPECT_NE(res.body.find(R"("total":"0"})"), std::string::npos) << res.body;
  auto msg = ParseReply<app_api::RoleList>(res);
  ASSERT_EQ(msg.list_size(), 4);
  // The name here is the role's name; the person's own name travels in a separate field and is
  // matched in the raw text at the end.
  struct Want {
    int64_t id;
    std::string name, cover;
    int32_t cover_type;
    int64_t role_id, type;
  };
  // The person's avatar wins over other covers: 201 gives "av" with type 2, not "cv1" or the
  // role's "rc1". Without an avatar the vertical cover is used, as for 202. Person 203 is hidden,
  // so "av3" is passed over for the role's cover "rc3". Person 204 has neither cover nor role and
  // ends with empty values and role id 0.
  const std::vector<Want> want = {
      {201, "hero", "av", 2, 301, 1},
      {202, "", "cv2", 1, 0, 1},
      {203, "ghost", "rc3", 2, 302, 1},
      {204, "", "", 0, 0, 2},
  };
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].id);
    const auto& got = msg.list(static_cast<int>(i));
    EXPECT_EQ(got.id(), want[i].id);
    EXPECT_EQ(got.name(), want[i].name);
    EXPECT_EQ(got.cover(), want[i].cover);
    EXPECT_EQ(got.cover_type(), want[i].cover_type);
    EXPECT_EQ(got.role_id(), want[i].role_id);
    EXPECT_EQ(got.type(), want[i].type);
  }
  // Parsing turns an absent field into the same default as an empty one, so the raw text is needed
  // to prove that the empty name and the zero role id are written out.
  EXPECT_NE(res.body.find(R"("name":"","person_name":"p204")"), std::string::npos);
  EXPECT_NE(res.body.find(R"("role_id":"0"})"), std::string::npos);
}

// Checks the single summary first and the list route after it; they differ in how they treat an
// unknown resource type.
TEST_F(AppViewsTest, ResourceSummaries) {
  struct Case {
    std::string query;
    long status;
    std::string body;
  };
  // This prefix stops inside the name value, so each case completes the name, with or without an
  // episode, and closes the quote.
  const std::string show = R"({"id":"311","name":"show)";
  const std::vector<Case> cases = {
      {"resource_type=1&resource_id=311&play_index=2&episode=2", 200,
       show + R"( B","cover":"vc","price_type":"2","price":"9"})"},
      {"resource_type=1&resource_id=311&play_index=2&episode=3", 200,
       show + R"(","cover":"vc","price_type":"2","price":"9"})"},
      {"resource_type=1&resource_id=311&play_index=1&episode=1", 200,  // a single episode
       show + R"(","cover":"vc","price_type":"2","price":"9"})"},
      {"resource_type=1&resource_id=312&play_index=2&episode=2", 200,
       R"({"id":"312","name":"deep","cover":"hc","price_type":"1","price":"0"})"},
      {"resource_type=4&resource_id=311", 404,
       R"({"code":404,"reason":"NotFoundErr","message":"资源不存在","metadata":{}})"},
      {"resource_type=1&resource_id=999", 404, Missing("视频不存在")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    auto res = server_->Get("/v1/app/resource?site_id=3&" + c.query);
    EXPECT_EQ(res.status, c.status);
    EXPECT_EQ(res.body, c.body);
  }
  // For an atlas the episode selects a chapter, so episode 2 of 501 appends "ch2" to the name.
  auto atlas = server_->Get("/v1/app/resource?site_id=5&resource_type=2&resource_id=501&episode=2");
  EXPECT_EQ(atlas.body,
            R"({"id":"501","name":"pic ch2","cover":"ph","price_type":"0","price":"0"})");

  // Collects the ids of a list reply in the order they arrive.
  auto names = [](const HttpResponse& res) {
    std::vector<int64_t> out;
    const auto msg = ParseReply<app_api::ResourceBasicListRes>(res);
    for (const auto& b : msg.list()) out.push_back(b.id());
    return out;
  };
  auto post = [](const std::string& body) {
    return server_->Post("/v1/app/resource_basic_list", body);
  };
  // The ids are sent as 3, 1, 2 and come back as 3, 2, 1, so the reply has its own order and a
  // caller has to match entries by id.
  EXPECT_EQ(names(post(R"({"site_id":4,"resource_type":1,"list":[{"resource_id":3},)"
                       R"({"resource_id":1},{"resource_id":2}]})")),
            (std::vector<int64_t>{3, 2, 1}));
  // An id that is sent twice comes back once.
  EXPECT_EQ(names(post(R"({"site_id":4,"resource_type":1,"list":[{"resource_id":1},)"
                       R"({"resource_id":1}]})")),
            (std::vector<int64_t>{1}));
  // An unknown type gives an empty list here, whereas the single summary answers 404 for one.
  EXPECT_EQ(post(R"({"site_id":4,"resource_type":9,"list":[{"resource_id":1}]})").body,
            R"({"list":[]})");
  // The last item naming an id decides the episode.
  auto last =
      post(R"({"site_id":3,"resource_type":1,"list":[{"resource_id":311,)"
           R"("play_index":2,"episode":2},{"resource_id":311,"play_index":2,"episode":1}]})");
  EXPECT_NE(last.body.find(R"("name":"show A")"), std::string::npos) << last.body;
}

TEST_F(AppViewsTest, AtlasAndArticle) {
  auto pic = server_->Get("/v1/app/picture_details?id=501&site_id=5");
  ASSERT_EQ(pic.status, 200) << pic.body;
  // Raw text again: origin is a bare number while the counts are quoted, as protobuf's JSON form
  // writes 64-bit integers as strings.
  EXPECT_NE(pic.body.find(R"("origin":0,"chapter_count":"2","picture_count":"7")"),
            std::string::npos)
      << pic.body;
  auto p = ParseReply<app_api::GetPictureRes>(pic);
  EXPECT_EQ(p.picture_chapter_list().list_size(), 2);
  EXPECT_EQ(p.picture_chapter_list().list(1).url(), "u2");
  // The reply shows the popularity from before this view, the seeded 3, while the record next to
  // it already counts the view. The stored value is 4 afterwards.
  EXPECT_EQ(p.picture().popularity(), 3);
  EXPECT_EQ(p.extra().pop_view(), 1);
  EXPECT_EQ(Cell("SELECT f_popularity FROM t_picture WHERE f_id = 501"), "4");

  auto art = server_->Get("/v1/app/article_details?id=601&site_id=5");
  ASSERT_EQ(art.status, 200) << art.body;
  // rfind with position 0 can match at the very start alone, so this pins the article as the first
  // member of the reply.
  EXPECT_EQ(art.body.rfind(R"({"article":{"id":"601")", 0), 0u) << art.body;
  EXPECT_NE(art.body.find(R"(},"extra":{)"), std::string::npos) << art.body;
  EXPECT_EQ(ParseReply<app_api::GetArticleRes>(art).extra().pop_view(), 1);

  auto chapters = server_->Get("/v1/app/article_chapter?article_id=601");
  auto c = ParseReply<app_api::ArticleChapterList>(chapters);
  ASSERT_EQ(c.list_size(), 2);
  // The chapter list leaves the text out but keeps the empty field; the details route below is the
  // one that delivers it.
  EXPECT_NE(chapters.body.find(R"("content":"")"), std::string::npos);
  EXPECT_EQ(ParseReply<app_api::ArticleChapter>(
                server_->Get("/v1/app/article_chapter_details?article_id=601&number=2"))
                .content(),
            "text2");

  // The body part is searched for anywhere in the reply, so a case can state a full error body or
  // just the telling fragment.
  struct Case {
    std::string path;
    long status;
    std::string body_part;
  };
  // Atlas 502 is disabled, which hides its details and keeps it out of the list total, yet its
  // chapter routes still answer 200. Chapter 99 and article 602 have no rows at all and give 404.
  const std::vector<Case> cases = {
      {"/v1/app/picture_chapter_details?picture_id=501&number=99", 404, Missing("章节不存在")},
      {"/v1/app/picture_chapter_details?picture_id=502&number=1", 200, R"("name":"only")"},
      {"/v1/app/picture_chapter?picture_id=502", 200, R"("total":"1")"},
      {"/v1/app/picture_details?id=502&site_id=5", 404, Missing("图集不存在")},
      {"/v1/app/article_details?id=602&site_id=5", 404, Missing("文章不存在")},
      {"/v1/app/picture_recommend?site_id=5&hot_limit=600", 400,
       Refused("列表取值条数范围: 0-500")},
      {"/v1/app/article_recommend?site_id=0", 400, Refused("站点ID不能为空")},
      {"/v1/app/picture?site_id=5", 200, R"("total":"1")"},
      {"/v1/app/article?site_id=5", 200, R"("tags":"")"},
      {"/v1/app/picture_filter?site_id=5", 200, R"("types_list":{"list":[],"total":"0"})"},
      {"/v1/app/article_filter?site_id=5", 200, R"("category_list":{"list":[],"total":"0"})"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.path);
    auto res = server_->Get(k.path);
    EXPECT_EQ(res.status, k.status);
    EXPECT_NE(res.body.find(k.body_part), std::string::npos) << res.body;
  }
  // The chapter reads of 502 and its refused details request have recorded no view and left its
  // popularity at 0.
  EXPECT_EQ(Cell("SELECT COUNT(*) FROM t_extra WHERE f_res_id = 502"), "0");
  EXPECT_EQ(Cell("SELECT f_popularity FROM t_picture WHERE f_id = 502"), "0");
}

}  // namespace
}  // namespace lr::e2e
