// The video and role routes through the real binary: the price rule ahead of any database work,
// the stored play sources, the duplicate rule with and without the video collection setting,
// scores and stars in tenths, the popularity arithmetic, and failed saves that leave nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/harness/engine_server.h"
#include "tests/e2e/harness/token.h"

namespace lr::e2e {
namespace {

// The list queries and the role body spell this site as a plain 3, so a new value here has to be
// carried over to them by hand.
constexpr int64_t kCatalogueSite = 3;

// On each database engine.
class VideoCatalogueApiTest : public ::testing::TestWithParam<db::Dialect> {
 protected:
  // A skip returns from SetUp before the server starts, and gtest then leaves out the test body,
  // so server_ is not used while it is still null.
  void SetUp() override {
    if (auto why = lr::testing::MissingEngine(GetParam()); !why.empty()) GTEST_SKIP() << why;
    engine_ = std::make_unique<EngineServer>(dir_, GetParam());
    server_ = &engine_->server();
    token_ = engine_->OperatorToken();
  }

  HttpResponse Get(const std::string& path) { return server_->Get(path, {Bearer(token_)}); }
  HttpResponse Post(const std::string& path, const std::string& body) {
    return server_->Post(path, body, {{"Content-Type", "application/json"}, Bearer(token_)});
  }
  // Builds the complete error reply, since tests compare whole bodies: Failure(400, "R", "m")
  // gives {"code":400,"reason":"R","message":"m","metadata":{}}. The texts go in without JSON
  // escaping, so a quote or backslash in them would spoil the expected text.
  static std::string Failure(int status, const std::string& reason, const std::string& message) {
    return R"({"code":)" + std::to_string(status) + R"(,"reason":")" + reason + R"(","message":")" +
           message + R"(","metadata":{}})";
  }
  // A new video's body: the name, the site and what the test adds (a JSON fragment).
  static std::string Video(const std::string& name, const std::string& extra = "",
                           int64_t site = kCatalogueSite) {
    std::string body = R"({"video_name":")" + name + R"(","site_id":)" + std::to_string(site) +
                       R"(,"video_status":1,"video_price_type":1,"video_origin":1)";
    // Extra fields follow the defaults, so a test can send a key twice: the paid film's body holds
    // video_price_type 1 and then 2. Its refusal relies on the later value counting, because type
    // 1 without a price is accepted.
    if (!extra.empty()) body += "," + extra;
    return body + "}";
  }
  std::string Db(const std::string& sql, const std::vector<SqlArg>& args = {}) {
    return engine_->Text(sql, args);
  }
  std::string VideoId(const std::string& name) {
    return Db("SELECT f_id FROM t_video WHERE f_deleted_at = 0 AND f_name = ?", {name});
  }
  // The table name is joined into the SQL because a placeholder cannot stand for a table; pass
  // fixed names only.
  std::string Count(const std::string& table) {
    return Db("SELECT COUNT(*) FROM " + table + " WHERE f_deleted_at = 0");
  }

  // Declared ahead of engine_, which is built on it: members are destroyed in reverse order, so
  // the directory outlives the engine.
  Workdir dir_;
  std::unique_ptr<EngineServer> engine_;
  // Borrowed from engine_, so it is valid only as long as that object lives.
  ServerProcess* server_ = nullptr;
  std::string token_;
};

TEST_P(VideoCatalogueApiTest, PriceRuleAndPlaySources) {
  auto paid = Post("/v1/video/add", Video("收费片", R"("video_price_type":2,"video_price":0)"));
  EXPECT_EQ(paid.status, 400);
  EXPECT_EQ(paid.body, Failure(400, "REQUEST_PARAMETER_ERROR", "金币数不能为0"));
  EXPECT_EQ(Count("t_video"), "0");

  ASSERT_EQ(Post("/v1/video/add", Video("无源片")).status, 200);
  // A video sent without play sources is stored with the text of an empty JSON array, not NULL or
  // an empty string. The detail route then has something it can parse and answers [].
  EXPECT_EQ(Db("SELECT f_play_url FROM t_video WHERE f_name = ?", {std::string("无源片")}), "[]");
  const std::string id = VideoId("无源片");
  auto detail = Get("/v1/video/detail?video_id=" + id);
  ASSERT_EQ(detail.status, 200) << detail.body;
  EXPECT_NE(detail.body.find(R"("video_play_url":[],)"), std::string::npos) << detail.body;

  // A stored text that is not play sources answers the internal error.
  engine_->Rows("UPDATE t_video SET f_play_url = ? WHERE f_id = ?",
                {std::string("{broken"), std::stoll(id)});
  // The broken text fails the whole detail reply; it is not passed over as if the video had no
  // sources.
  auto broken = Get("/v1/video/detail?video_id=" + id);
  EXPECT_EQ(broken.body, Failure(500, "SYSTEM_ERROR", "系统内部错误"));
}

TEST_P(VideoCatalogueApiTest, DuplicateRuleFollowsTheSetting) {
  const std::string cast = R"("actor":[{"person_name":"甲"}],"director":[{"person_name":"乙"}])";
  // The only stored video with the year 2001. The last case of this test is refused because of it,
  // so the year must stay in step with that case.
  ASSERT_EQ(Post("/v1/video/add", Video("同名", cast + R"(,"video_year":"2001")")).status, 200);
  struct Case {
    const char* what;
    std::string body;
    bool refused;
  };
  // The cases run in order and an accepted one stays stored. After them site 3 holds two videos of
  // this name and site 4 one, which the later runs build on.
  const std::vector<Case> no_setting = {
      {"same cast", Video("同名", cast), true},
      {"other actors", Video("同名", R"("actor":[{"person_name":"丙"}])"), false},
      {"other site", Video("同名", cast, kCatalogueSite + 1), false},
  };
  auto run = [&](const std::vector<Case>& cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      auto res = Post("/v1/video/add", c.body);
      if (c.refused) {
        EXPECT_EQ(res.body, Failure(400, "REQUEST_PARAMETER_ERROR", "影片已存在"));
      } else {
        EXPECT_EQ(res.status, 200) << res.body;
      }
    }
  };
  run(no_setting);

  // With this setting the cast no longer matters: a new actor was enough to pass in "other actors"
  // above, but the same kind of request is now refused.
  ASSERT_EQ(Post("/v1/system/collect/video/create", R"({"put_rule":[0]})").status, 200);
  run({{"name alone decides", Video("同名", R"("actor":[{"person_name":"丁"}])"), true}});

  // Now the year takes part. 1999 matches no stored video of this name and passes; 2001 matches
  // the first one and is refused, although the request sends no cast at all.
  ASSERT_EQ(Post("/v1/system/collect/video/create", R"({"put_rule":[0,1,4]})").status, 200);
  run({{"other year", Video("同名", R"("video_year":"1999")"), false},
       {"same year", Video("同名", R"("video_year":"2001")"), true}});
}

TEST_P(VideoCatalogueApiTest, ScoresAndPopularity) {
  struct Case {
    const char* what;
    std::string fields;
    bool refused;
  };
  // 10 is still allowed, while 10.5 and -0.5 lie just outside the range. NaN travels as a string
  // because JSON has no such number; it compares false with both bounds, so a check that only asks
  // "below 0 or above 10" would let it through.
  const Case cases[] = {
      {"ten", R"("video_pop_add_score":10)", false},
      {"above ten", R"("video_pop_add_score":10.5)", true},
      {"below zero", R"("video_pop_add_score":-0.5)", true},
      {"not a number", R"("video_pop_add_score":"NaN")", true},
      {"douban above ten", R"("video_score_douban":11)", true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A name for each case keeps the duplicate rule out of the way and lets VideoId find exactly
    // the row of this case.
    const std::string name = "评分" + std::to_string(n++);
    auto res = Post("/v1/video/add", Video(name, c.fields));
    if (c.refused) {
      EXPECT_EQ(res.body, Failure(400, "REQUEST_PARAMETER_ERROR", "无效的评分"));
      EXPECT_EQ(VideoId(name), "<none>");
    } else {
      EXPECT_EQ(res.status, 200) << res.body;
      EXPECT_EQ(
          Db("SELECT f_pop_add_score FROM t_extra WHERE f_res_id = ?", {std::stoll(VideoId(name))}),
          "100");
    }
  }

  // The score is cut to tenths, not rounded: 7.89 is stored as 78, where rounding would give 79.
  // The popularity is the added total of 300, as nothing has been counted yet.
  ASSERT_EQ(
      Post("/v1/video/add", Video("热片", R"("video_pop_compensated":1,"video_pop_add_total":300,)"
                                          R"("video_pop_add_score":7.89)"))
          .status,
      200);
  const std::string id = VideoId("热片");
  EXPECT_EQ(Db("SELECT f_popularity FROM t_video WHERE f_id = ?", {std::stoll(id)}), "300");
  EXPECT_EQ(Db("SELECT f_score FROM t_video WHERE f_id = ?", {std::stoll(id)}), "78");
  // The stored 78 comes back divided by ten. The comma in the searched text marks the end of the
  // number, so 7.89 would not match.
  auto list = Get("/v1/video/list?site_id=3&video_keyword=%E7%83%AD%E7%89%87");
  EXPECT_NE(list.body.find(R"("video_score":7.8,)"), std::string::npos) << list.body;

  // The counted record at 40 and 90: the added total counts, the higher score wins.
  engine_->Rows("UPDATE t_extra SET f_pop_total = 40, f_pop_score = 90 WHERE f_res_id = ?",
                {std::stoll(id)});
  // The new added total replaces the old 300: 40 + 100 = 140, not 440. For the score the counted
  // 90 beats the added 85, yet 85 is still kept in t_extra as the added score.
  auto up =
      Post("/v1/video/update", R"({"video_id":")" + id +
                                   R"(","video_name":"热片","video_status":1,"video_price_type":1,)"
                                   R"("video_pop_compensated":1,"video_pop_add_total":100,)"
                                   R"("video_pop_add_score":8.5})");
  ASSERT_EQ(up.status, 200) << up.body;
  EXPECT_EQ(Db("SELECT f_popularity FROM t_video WHERE f_id = ?", {std::stoll(id)}), "140");
  EXPECT_EQ(Db("SELECT f_score FROM t_video WHERE f_id = ?", {std::stoll(id)}), "90");
  EXPECT_EQ(Db("SELECT f_pop_add_score FROM t_extra WHERE f_res_id = ?", {std::stoll(id)}), "85");
}

TEST_P(VideoCatalogueApiTest, FailedSavesLeaveNothingAndEmptyListsUnlink) {
  // These fields make a save write keyword and tag rows beside the video. With them in the refused
  // request, the zero counts below show that no table kept a part of it.
  const std::string links = R"("video_keyword":"a,b","video_tags":[{"tag_id":1,"tag_name":"t"}])";
  auto bad_star = Post("/v1/video/add", Video("星片", links + R"(,"video_pop_add_star":5.5)"));
  EXPECT_EQ(bad_star.body, Failure(400, "REQUEST_PARAMETER_ERROR", "无效的星级"));
  EXPECT_EQ(Count("t_video"), "0");
  EXPECT_EQ(Count("t_keyword"), "0");
  EXPECT_EQ(Count("t_tag_relation"), "0");
  EXPECT_EQ(Count("t_extra"), "0");

  ASSERT_EQ(Post("/v1/video/add", Video("链片", links)).status, 200);
  const std::string id = VideoId("链片");
  EXPECT_EQ(Count("t_keyword"), "2");
  EXPECT_EQ(Count("t_tag_relation"), "1");
  // The two empty lists are sent on purpose, while video_keyword is left out. The missing keyword
  // acts as an empty text, so the rows for "a" and "b" give way to a single one.
  auto up =
      Post("/v1/video/update", R"({"video_id":")" + id +
                                   R"(","video_name":"链片","video_status":1,"video_price_type":1,)"
                                   R"("video_album_ids":[],"video_tags":[]})");
  ASSERT_EQ(up.status, 200) << up.body;
  EXPECT_EQ(Count("t_tag_relation"), "0");
  EXPECT_EQ(Count("t_keyword"), "1");  // the empty keyword text is one empty word

  auto del = Post("/v1/video/del", R"({"video_id":[")" + id + R"("]})");
  ASSERT_EQ(del.status, 200) << del.body;
  EXPECT_EQ(VideoId("链片"), "<none>");
}

TEST_P(VideoCatalogueApiTest, Roles) {
  ASSERT_EQ(Post("/v1/video/add", Video("角色片")).status, 200);
  const std::string video = VideoId("角色片");
  // The same body is posted twice: the first post creates the role and the second meets it as a
  // duplicate.
  const std::string role = R"({"video_id":")" + video +
                           R"(","role_name":"侠客","role_status":1,"site_id":3,)"
                           R"("role_pop_compensated":2})";
  ASSERT_EQ(Post("/v1/video/role/add", role).status, 200);
  EXPECT_EQ(Post("/v1/video/role/add", role).body,
            Failure(400, "REQUEST_PARAMETER_ERROR", "角色已存在"));
  // The request carries a keyword so that a write made before the role lookup would show. The two
  // counts do not filter on f_deleted_at, so even a row written and then marked deleted would be
  // noticed.
  auto unknown = Post("/v1/video/role/update",
                      R"({"role_id":"424242","video_id":")" + video +
                          R"(","role_name":"无名","role_status":1,"role_keyword":"k"})");
  EXPECT_EQ(unknown.body, Failure(500, "", "record not found"));
  EXPECT_EQ(Db("SELECT COUNT(*) FROM t_keyword WHERE f_res_id = 424242"), "0");
  EXPECT_EQ(Db("SELECT COUNT(*) FROM t_extra WHERE f_res_id = 424242"), "0");
  // The add sent only the video's id; the list has to supply the name from the video.
  auto list = Get("/v1/video/role/list?site_id=3");
  EXPECT_NE(list.body.find(R"("role_video_name":"角色片")"), std::string::npos) << list.body;
}

// Runs each test once for each engine in AllEngines(). An engine that is missing on this machine
// is reported as skipped by SetUp, not as failed.
INSTANTIATE_TEST_SUITE_P(Engines, VideoCatalogueApiTest,
                         ::testing::ValuesIn(lr::testing::AllEngines()),
                         lr::testing::EngineNamer());

}  // namespace
}  // namespace lr::e2e
