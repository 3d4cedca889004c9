// The route table through a real socket: bundles, the 404, redirects, plain endpoints, HEAD.
#include <gtest/gtest.h>

#include "resource/bundles.h"
#include "tests/unit/internal/server/http/raw_client.h"
#include "tests/unit/internal/server/http/test_server.h"

namespace lr::httptest {
namespace {

// Compared byte for byte, so the order of the keys and the UTF-8 message matter. The text is JSON,
// yet the cases below expect it under text/plain.
constexpr char kNotFoundBody[] =
    "{\"code\":404,\"reason\":\"RESOURCE_NOT_FOUND\",\"message\":\"资源为未找到\"}";

// The expected page is read from the bundle itself, so a new build of the page needs no change
// here. The file must be in the bundle, since the result is dereferenced unchecked.
std::string MgrIndex() {
  return std::string(*resource::ReadFile(resource::Bundle::kMgr, "mgr/index.html"));
}

// One server serves the whole suite, so what it counts carries over from test to test: compare a
// counter before and after a request, never with a fixed number.
class RoutingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TestServerOptions opts;
    opts.plain.push_back(
        {"/v1/common/access_token/get", [](const Ctx& ctx, const http::HttpRequest& req) {
           http::HttpReply r;
           r.SetHeader("Content-Type", "text/plain");
           // Echoes what the handler was given, so the client can check it: a PUT should come back
           // as "plain PUT /v1/common/access_token/get", the operation of a plain endpoint being
           // its path.
           r.body = "plain " + req.method + " " + ctx.operation();
           return r;
         }});
    server_ = new TestServer(std::move(opts));
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  uint16_t port() { return server_->port(); }
  // Static because GoogleTest makes a new fixture object for each test, while the suite's set-up
  // and tear-down run once, without an object.
  static TestServer* server_;
};
TestServer* RoutingTest::server_ = nullptr;

TEST_F(RoutingTest, BundlesAndNotFound) {
  constexpr const char* kPage = "text/html; charset=utf-8";
  struct Case {
    const char* method;
    const char* target;
    int status;
    const char* type;
    // A std::string and not a C string, because image bytes can hold zeros, at which a comparison
    // of C strings would stop.
    std::string body;
  } cases[] = {
      // The index page standing in for a route is a page, whatever the name asked for.
      {"GET", "/", 200, kPage, MgrIndex()},
      {"GET", "/mgr", 200, kPage, MgrIndex()},
      {"GET", "/mgr/index.html", 200, kPage, MgrIndex()},
      {"GET", "/mgr/video/edit/9", 200, kPage, MgrIndex()},
      {"GET", "/mgr/assets/none.js", 200, kPage, MgrIndex()},
      {"POST", "/mgr/anything", 200, kPage, MgrIndex()},
      {"GET", "/resource/images/%E5%90%AF%E5%8A%A8%E5%B9%BF%E5%91%8A.jpg", 200, "image/jpeg",
       std::string(*resource::ReadFile(resource::Bundle::kImages, "images/启动广告.jpg"))},
      {"GET", "/resource/images/none.jpg", 404, "text/plain; charset=utf-8", kNotFoundBody},
      {"GET", "/resource/other.txt", 404, "text/plain; charset=utf-8", kNotFoundBody},
      {"GET", "/favicon.ico", 404, "text/plain; charset=utf-8", kNotFoundBody},
      // An API path called with another verb falls to the fallback.
      {"GET", kAddPath, 404, "text/plain; charset=utf-8", kNotFoundBody},
      {"PUT", kEchoPath, 404, "text/plain; charset=utf-8", kNotFoundBody},
      {"POST", kAppListPath, 404, "text/plain; charset=utf-8", kNotFoundBody},
  };
  for (const Case& c : cases) {
    RawResponse r = Send(port(), c.method, c.target);
    SCOPED_TRACE(std::string(c.method) + " " + c.target);
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(r.HasHeader("content-type"));
    EXPECT_EQ(r.Header("content-type"), c.type);
    EXPECT_EQ(r.body, c.body);
  }
}

// The 301 itself is checked and its location is not fetched, so the target need not exist. Escapes
// are decoded before dot segments are resolved: "/a/%2e%2e/b" becomes "/a/../b" and then "/b". A
// query is carried over unchanged, and repeated slashes at the end shrink to one.
TEST_F(RoutingTest, Redirects) {
  struct Case {
    const char* method;
    const char* target;
    const char* location;
  } cases[] = {
      {"POST", "/v1/test/add/", "/v1/test/add"},  // trailing slash of an API route
      {"GET", "/v1/app/test/list/?a=1", "/v1/app/test/list?a=1"},
      {"GET", "/v1/tag/template/", "/v1/tag/template"},  // of a plain endpoint, any method
      {"DELETE", "/v1/common/img/upload/", "/v1/common/img/upload"},
      {"GET", "//mgr", "/mgr"},
      {"GET", "/mgr/./a", "/mgr/a"},
      {"GET", "/mgr/../v1/x?q=1", "/v1/x?q=1"},
      {"GET", "/a/%2e%2e/b", "/b"},
      {"GET", "/mgr//", "/mgr/"},
  };
  for (const Case& c : cases) {
    RawResponse r = Send(port(), c.method, c.target);
    SCOPED_TRACE(std::string(c.method) + " " + c.target);
    EXPECT_EQ(r.status, 301);
    EXPECT_EQ(r.Header("location"), c.location);
  }
  // Another verb than the route's is not redirected: the fallback answers.
  RawResponse r = Send(port(), "GET", "/v1/test/add/");
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(r.body, kNotFoundBody);
}

TEST_F(RoutingTest, PlainEndpointsAnswerEveryMethod) {
  for (const char* method : {"GET", "POST", "PUT", "DELETE"}) {
    RawResponse r = Send(port(), method, "/v1/common/access_token/get");
    EXPECT_EQ(r.status, 200) << method;
    EXPECT_EQ(r.body, std::string("plain ") + method + " /v1/common/access_token/get") << method;
  }
  // The ones no feature supplies yet answer 501, even where an API route shares the path.
  for (const char* path :
       {"/v1/tag/template", "/v1/video/area/batchadd", "/v1/common/img/upload"}) {
    // The JSON type and the empty object make this a call that an API route could take, so a 501
    // shows that the plain endpoint won the path.
    RawResponse r = Send(port(), "POST", path, {{"Content-Type", "application/json"}}, "{}");
    EXPECT_EQ(r.status, 501) << path;
  }
}

TEST_F(RoutingTest, HeadAnswersWithoutBodyAndRunsNoHandler) {
  RawResponse r = Send(port(), "HEAD", "/");
  EXPECT_EQ(r.status, 200);
  // The length is that of the page a GET would send, though no byte of it follows.
  EXPECT_EQ(r.Header("content-length"), std::to_string(MgrIndex().size()));
  EXPECT_TRUE(r.body.empty());

  // Taken just before the request, because earlier tests may already have raised the count.
  int before = server_->handler_calls();
  r = Send(port(), "HEAD", kAppListPath);
  // HEAD does not stand in for GET on an API route: the path falls to the fallback, and the
  // unchanged count shows that the handler stayed out of it.
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(server_->handler_calls(), before);
}

TEST_F(RoutingTest, CrossOriginThroughTheServer) {
  RawResponse r = Send(port(), "GET", "/mgr", {{"Origin", "http://console.example"}});
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.Header("access-control-allow-origin"), "*");

  // Origin together with Access-Control-Request-Method makes this a CORS preflight, answered
  // without a body in place of the route. The allowed headers come back in canonical case:
  // "content-type" is returned as "Content-Type".
  r = Send(port(), "OPTIONS", kEchoPath,
           {{"Origin", "http://console.example"},
            {"Access-Control-Request-Method", "POST"},
            {"Access-Control-Request-Headers", "content-type,authorization"}});
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.Header("access-control-allow-headers"), "Content-Type,Authorization");
  EXPECT_TRUE(r.body.empty());

  // Without Origin an OPTIONS request never reaches a route, even an unclean one.
  r = Send(port(), "OPTIONS", "//v1/../x");
  // A GET for such a path would be redirected to its clean form, so 200 shows that OPTIONS is
  // answered before paths are cleaned.
  EXPECT_EQ(r.status, 200);
  EXPECT_TRUE(r.body.empty());
  EXPECT_FALSE(r.HasHeader("access-control-allow-origin"));

  // The same page as in the first request, now without Origin: the header depends on each request
  // and not on the path.
  r = Send(port(), "GET", "/mgr");
  EXPECT_FALSE(r.HasHeader("access-control-allow-origin"));
}

TEST_F(RoutingTest, MalformedEscapesAreBadRequests) {
  // "zz" is not a pair of hex digits, so the path cannot be decoded. It gets neither the index
  // page, which other unknown names under /mgr/ receive, nor the 404.
  RawResponse r = Send(port(), "GET", "/mgr/%zz");
  EXPECT_EQ(r.status, 400);
  // The server keeps serving.
  EXPECT_EQ(Send(port(), "GET", "/mgr").status, 200);
}

}  // namespace
}  // namespace lr::httptest
