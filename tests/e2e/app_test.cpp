// The public front-end routes through the real binary: no route asks for a token, undecodable
// input is refused before the chain (so also under maintenance and without an access line),
// wrong verbs reach the fallback, and the maintenance switch refuses what decodes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/shared_server_test.h"
#include "tests/support/fake_platform/fake_platform.h"

namespace lr::e2e {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

// The method is the operation name. It is the key into ServedStatus and the name a 501 reply
// quotes, while verb and path make up the request.
struct AppRoute {
  std::string verb, path, method;
};

// The order matters: the maintenance test takes the first, the third and the last entry, and
// relies on them to cover both GET and POST. A route added here also needs an entry in
// ServedStatus once it is served, or EveryRouteIsOpen expects 501 from it.
const std::vector<AppRoute>& AppRoutes() {
  static const std::vector<AppRoute> routes = {
      {"GET", "/v1/app/video_recommend", "VideoRecommendApp"},
      {"GET", "/v1/app/video_navigation", "VideoNavigationApp"},
      {"GET", "/v1/app/video", "VideoListApp"},
      {"GET", "/v1/app/video_search", "SearchApp"},
      {"GET", "/v1/app/video_filter", "VideoFilterApp"},
      {"GET", "/v1/app/video_details", "GetVideoApp"},
      {"GET", "/v1/app/video_role", "RoleListApp"},
      {"GET", "/v1/app/actor", "ActorListApp"},
      {"GET", "/v1/app/actor_details", "GetActorApp"},
      {"GET", "/v1/app/actor_category_query", "ActorCategoryApp"},
      {"GET", "/v1/app/actor_with_video", "ActorWithVideoApp"},
      {"GET", "/v1/app/advertising", "AdvertisingListApp"},
      {"GET", "/v1/app/template", "GetTemplateApp"},
      {"GET", "/v1/app/picture_recommend", "PictureRecommendApp"},
      {"GET", "/v1/app/category_query", "CategoryApp"},
      {"GET", "/v1/app/picture_filter", "PictureFilterApp"},
      {"GET", "/v1/app/picture", "PictureListApp"},
      {"GET", "/v1/app/picture_details", "GetPictureApp"},
      {"GET", "/v1/app/article_recommend", "ArticleRecommendApp"},
      {"GET", "/v1/app/article_filter", "ArticleFilterApp"},
      {"GET", "/v1/app/article", "ArticleListApp"},
      {"GET", "/v1/app/article_details", "GetArticleApp"},
      {"GET", "/v1/app/article_chapter_details", "GetArticleChapterApp"},
      {"GET", "/v1/app/picture_chapter_details", "GetPictureChapterApp"},
      {"GET", "/v1/app/article_chapter", "ArticleChapterListApp"},
      {"GET", "/v1/app/picture_chapter", "PictureChapterListApp"},
      {"GET", "/v1/app/resource", "GetResourceBasicApp"},
      {"POST", "/v1/app/resource_basic_list", "ResourceBasicList"},
      {"POST", "/v1/app/update_popularity", "UpdatePopularity"},
  };
  return routes;
}

// The fallback's reply has no metadata field, unlike the errors of the declared routes, so the two
// kinds of 404 can be told apart by their bodies.
const char* const kNotFound =
    R"({"code":404,"reason":"RESOURCE_NOT_FOUND","message":"资源为未找到"})";

std::string Unimplemented(const std::string& method) {
  return R"({"code":501,"reason":"","message":"method )" + method +
         R"( not implemented","metadata":{}})";
}

// Waits until the application log on standard error holds text.
bool WaitForLog(const ServerProcess& server, const std::string& text) {
  // The log comes from another process and may trail the reply, so it is polled: 500 rounds of 20
  // ms, about 10 seconds, before giving up. A line already there returns at once.
  for (int i = 0; i < 500; ++i) {
    if (server.Stderr().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// One server serves the whole suite, and no rows are added to its database, so lists come back
// empty.
class AppTest : public SharedServerTest<AppTest> {
 protected:
  // Sends one request to a route. The headers are taken by value because a POST adds its content
  // type to them; without a type the body would be refused as a codec error before the service saw
  // it.
  static HttpResponse Call(const AppRoute& r, const std::string& query, Headers headers) {
    HttpRequest req;
    req.method = r.verb;
    req.url = server_->base_url() + r.path + query;
    if (r.verb == "POST") {
      headers.emplace_back("Content-Type", "application/json");
      req.body = "{}";
    }
    req.headers = std::move(headers);
    return Send(req);
  }
};

// The routes the delivery serves, with what "?site_id=1" (and an empty JSON body) answers.
const std::map<std::string, long>& ServedStatus() {
  // A 400 here is the service's own check on a missing parameter, such as the module for
  // CategoryApp, and the 404 is a lookup that found nothing. Both show that the request got
  // through to the service, which is what the test needs.
  static const std::map<std::string, long> served = {
      {"VideoRecommendApp", 200},     {"VideoNavigationApp", 200},
      {"VideoListApp", 200},          {"SearchApp", 200},
      {"VideoFilterApp", 200},        {"GetVideoApp", 400},
      {"RoleListApp", 400},           {"ActorListApp", 200},
      {"GetActorApp", 400},           {"ActorCategoryApp", 200},
      {"ActorWithVideoApp", 400},     {"AdvertisingListApp", 400},
      {"GetTemplateApp", 400},        {"PictureRecommendApp", 200},
      {"CategoryApp", 400},           {"PictureFilterApp", 200},
      {"PictureListApp", 200},        {"GetPictureApp", 400},
      {"ArticleRecommendApp", 200},   {"ArticleFilterApp", 200},
      {"ArticleListApp", 200},        {"GetArticleApp", 400},
      {"GetArticleChapterApp", 400},  {"GetPictureChapterApp", 400},
      {"ArticleChapterListApp", 200}, {"PictureChapterListApp", 200},
      {"GetResourceBasicApp", 404},   {"ResourceBasicList", 200},
      {"UpdatePopularity", 400},
  };
  return served;
}

// No route answers 401: without a token or with a wrong one every route reaches the service; the
// served ones answer their own checks, the others as unimplemented until the delivery binds them.
TEST_F(AppTest, EveryRouteIsOpen) {
  // The second variant sends a token that was never issued: a route that looked at tokens would
  // treat it differently from no token at all.
  const std::vector<Headers> variants = {{}, {{"Authorization", "Bearer abc"}}};
  for (const AppRoute& r : AppRoutes()) {
    for (const Headers& h : variants) {
      SCOPED_TRACE(r.verb + " " + r.path + (h.empty() ? "" : " with a bad token"));
      HttpResponse res = Call(r, "?site_id=1", h);
      if (auto it = ServedStatus().find(r.method); it != ServedStatus().end()) {
        EXPECT_EQ(res.status, it->second) << res.body;
        // Catches a login refusal that arrives under one of the expected statuses instead of 401.
        EXPECT_EQ(res.body.find("USER_NOT_LOGIN"), std::string::npos) << res.body;
        continue;
      }
      EXPECT_EQ(res.status, 501);
      EXPECT_EQ(res.body, Unimplemented(r.method));
    }
  }
}

TEST_F(AppTest, QueryKeysByEitherNameAndUnknownKeysIgnored) {
  const std::string empty = R"({"list":[],"total":"0"})";
  const std::string no_site =
      R"({"code":400,"reason":"INVALID_PARAMETER","message":"站点ID不能为空","metadata":{}})";
  // The snake_case and camelCase names fill the same field, and an unknown key is dropped. An
  // empty limit still decodes: the reply is the service's complaint about the site, not a codec
  // error.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"?site_id=1", empty}, {"?siteId=1", empty}, {"?site_id=1&nope=2", empty},
      {"", no_site},         {"?limit=", no_site},
  };
  for (const auto& [query, body] : cases) {
    SCOPED_TRACE(query);
    auto res = server_->Get("/v1/app/video" + query);
    EXPECT_EQ(res.body, body);
  }
}

TEST_F(AppTest, BodiesByEitherNameAndAnEmptyJsonBody) {
  const std::string no_module =
      R"({"code":400,"reason":"INVALID_PARAMETER","message":"模块不能为空","metadata":{}})";
  struct Case {
    std::string body;
    long status;
    std::string reply;
  };
  // An empty body counts as an empty object. Ids are taken as numbers or strings, and the unknown
  // key x is skipped even though it holds an array. The last two cases answer 200 although this
  // suite adds no videos, so a report does not need its resource to exist.
  const std::vector<Case> cases = {
      {"", 400, no_module},
      {"{}", 400, no_module},
      {R"({"resource_id":1})", 400, no_module},
      {R"({"resourceId":"1","module":1,"x":[1]})", 200, "{}"},
      {R"({"resource_id_list":[1,"2"],"module":1})", 200, "{}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // The query string of a POST is not read: a bad one changes nothing.
    auto res = server_->Post("/v1/app/update_popularity?site_id=1&site_id=2", c.body);
    EXPECT_EQ(res.status, c.status);
    EXPECT_EQ(res.body, c.reply);
  }
}

TEST_F(AppTest, WrongVerbsReachTheFallback) {
  struct Case {
    std::string what;
    HttpResponse res;
  };
  // The requests are sent while this list is built; the loop below only compares the replies.
  const std::vector<Case> cases = {
      {"POST on a GET route", server_->Post("/v1/app/video", "{}")},
      {"GET on a POST route", server_->Get("/v1/app/update_popularity")},
      {"GET on the other POST route", server_->Get("/v1/app/resource_basic_list")},
      {"an undeclared path", server_->Get("/v1/app/nothing")},
  };
  for (const Case& c : cases) {
    // A wrong verb on a declared path is a 404, just like an undeclared path, and not a 405.
    EXPECT_EQ(c.res.status, 404) << c.what;
    EXPECT_EQ(c.res.body, kNotFound) << c.what;
  }
}

// A status reply that switches the front end off, with the version that makes it count.
constexpr const char kMaintenance[] =
    R"({"enable":2,"version":{"version_name":"1.1.0","version_code":10100}})";

// The platform's enable flag at 2 refuses every front-end request that decodes; input that does
// not decode is still a codec error, and management routes are untouched.
TEST(AppMaintenance, EnableTwoRefusesTheFrontEnd) {
  // This test needs a server with its own platform, so it does not use the shared one. The server
  // is declared last and so destroyed first, while the platform and the directory it uses still
  // exist.
  Workdir dir;
  lr::testing::FakePlatform platform;
  // Set before the server starts, so that its first connect already receives the maintenance flag.
  platform.http().On("POST", lr::testing::kConnectPath, lr::testing::Reply(200, kMaintenance));
  ServerConfig cfg;
  cfg.srv_configure = platform.SrvConfigure({platform.Address()});
  ServerProcess server = ServerProcess::Start(dir, cfg);
  const std::string refused =
      R"({"code":500,"reason":"SYSTEM_ERROR","message":"系统维护中，暂停服务","metadata":{}})";
  // Two GET routes and one POST. The POST sends a content type but no body, which decodes as an
  // empty object, so it is the maintenance switch that answers and not the decoder or the module
  // check.
  for (const AppRoute& r : {AppRoutes().front(), AppRoutes()[2], AppRoutes().back()}) {
    HttpRequest req;
    req.method = r.verb;
    req.url = server.base_url() + r.path + "?site_id=1";
    if (r.verb == "POST") req.headers = {{"Content-Type", "application/json"}};
    auto res = Send(req);
    EXPECT_EQ(res.status, 500) << r.path;
    EXPECT_EQ(res.body, refused) << r.path;
  }
  // The same route was refused with 500 just above; with a repeated key it answers 400, which
  // shows that decoding comes before the maintenance switch.
  auto twice = server.Get("/v1/app/video?site_id=1&site_id=2");
  EXPECT_EQ(twice.status, 400);
  EXPECT_EQ(
      twice.body,
      R"({"code":400,"reason":"CODEC","message":"too many values for field \"site_id\": 1, 2","metadata":{}})");
  // The message quotes the content type after the colon. Here it is empty, so the text ends in a
  // space.
  auto no_type = server.Post("/v1/app/update_popularity", "{}", {{"Content-Type", ""}});
  EXPECT_EQ(no_type.status, 400);
  EXPECT_EQ(no_type.body,
            R"({"code":400,"reason":"CODEC","message":"unregister Content-Type: ","metadata":{}})");
  // Management routes: the open captcha still answers, a protected one still asks for a token.
  auto captcha = server.Get("/v1/admin/login/code");
  EXPECT_EQ(captcha.status, 200) << captcha.body;
  // The 401 shows that the token check answered and not the maintenance switch, whose refusal
  // would be a 500.
  auto managed = server.Get("/v1/video/list?site_id=1");
  EXPECT_EQ(managed.status, 401) << managed.body;
  EXPECT_NE(managed.body.find("USER_NOT_LOGIN"), std::string::npos) << managed.body;
}

// Its own server, so that no earlier request has left a line for these operations.
TEST(AppCodec, UndecodableInputIsACodecErrorWithoutAnAccessLine) {
  Workdir dir;
  ServerProcess server = ServerProcess::Start(dir);
  struct Case {
    std::string what;
    HttpResponse res;
    std::string message;
  };
  // The requests go out while this list is built, so all of them come before the marker request at
  // the end. In the second case the message uses the snake_case name and joins both values in the
  // order sent, even though one came under the camelCase name.
  const std::vector<Case> cases = {
      {"a single-valued key twice", server.Get("/v1/app/video?site_id=1&site_id=2"),
       R"(too many values for field \"site_id\": 1, 2)"},
      {"both names of one field", server.Get("/v1/app/resource?resource_id=1&resourceId=2"),
       R"(too many values for field \"resource_id\": 1, 2)"},
      {"no Content-Type", server.Post("/v1/app/update_popularity", "{}", {{"Content-Type", ""}}),
       "unregister Content-Type: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.res.status, 400);
    EXPECT_EQ(c.res.body,
              R"({"code":400,"reason":"CODEC","message":")" + c.message + R"(","metadata":{}})");
  }
  // The value "x" is no number, so the body fails to decode. Only the start of the message is
  // compared, because the decoder's own wording follows it.
  auto bad_body = server.Post("/v1/app/resource_basic_list", R"({"list":[{"resource_id":"x"}]})");
  EXPECT_EQ(bad_body.status, 400);
  EXPECT_NE(bad_body.body.find(R"("reason":"CODEC","message":"body unmarshal )"), std::string::npos)
      << bad_body.body;
  // A request that decodes leaves its line; the refused ones above left none.
  server.Get("/v1/app/video_navigation?site_id=1");
  // Waiting for the last request's line gives lines of the earlier ones time to appear. If it
  // never comes the test stops here, since an absent line would then prove nothing.
  ASSERT_TRUE(WaitForLog(server, "App/VideoNavigationApp")) << server.Stderr();
  const std::string log = server.Stderr();
  // These are the operations of the four refused requests above. A refused request added there
  // needs its operation here, and it must not be the one used as the marker.
  for (const char* op : {"App/VideoListApp", "App/GetResourceBasicApp", "App/UpdatePopularity",
                         "App/ResourceBasicList"}) {
    EXPECT_EQ(log.find(op), std::string::npos) << op;
  }
}

}  // namespace
}  // namespace lr::e2e
