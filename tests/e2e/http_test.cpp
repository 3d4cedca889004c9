// The HTTP face of the real server: fallback, bundles (what they tell a browser, their compressed
// forms and caching), redirects, decoding, the token check, the cross-origin filter, the static
// folder and pipelined requests.
#include <filesystem>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/shared_server_test.h"
#include "tests/e2e/harness/token.h"
#include "tests/support/content_coding/content_coding.h"
#include "tests/unit/internal/server/http/raw_client.h"

namespace lr::e2e {
namespace {

namespace fs = std::filesystem;

constexpr char kPage[] = "text/html; charset=utf-8";
constexpr char kScript[] = "text/javascript; charset=utf-8";
constexpr char kPolicy[] =
    "frame-ancestors 'self'; object-src 'none'; base-uri 'self'; script-src 'self'";
constexpr char kYear[] = "public, max-age=31536000, immutable";

// The first address the page at path loads that matches the pattern.
std::string LinkedFrom(const ServerProcess& server, const std::string& path, const char* pattern) {
  // Group 1 of the pattern is the address, so each pattern needs one; a page without a match gives
  // an empty string.
  std::string html = server.Get(path).body;
  std::smatch m;
  return std::regex_search(html, m, std::regex(pattern)) ? std::string(m[1]) : std::string();
}

class HttpTest : public SharedServerTest<HttpTest> {
 protected:
  // Hides the base's SetUpTestSuite, so the server starts with the static folder set and two files
  // laid out: one inside that folder to be served, one beside it whose text must not come back.
  static void SetUpTestSuite() {
    ServerConfig cfg;
    cfg.static_dir = "share/static";
    StartServer(cfg, {{"share/static/hello.txt", "hello static"}, {"share/outside.txt", "secret"}});
  }
};

// /v1/video/add takes POST, and a GET to it gets the same JSON body as a path no route knows, with
// 404 and not 405.
TEST_F(HttpTest, WrongVerbAndUnknownPathsAnswerTheCommon404) {
  for (const char* path : {"/v1/video/add", "/nope", "/resource/other", "/favicon.ico",
                           "/resource/images/missing.jpg"}) {
    auto res = server_->Get(path);
    EXPECT_EQ(res.status, 404) << path;
    EXPECT_EQ(res.body, R"({"code":404,"reason":"RESOURCE_NOT_FOUND","message":"资源为未找到"})")
        << path;
  }
}

// The deep path must give the same bytes as index.html, so that an address of the console's own
// routing can be opened or reloaded directly.
TEST_F(HttpTest, ConsoleIndexAnswersRootAndDeepLinks) {
  auto root = server_->Get("/");
  auto deep = server_->Get("/mgr/videos/list/42");
  auto index = server_->Get("/mgr/index.html");
  EXPECT_EQ(root.status, 200);
  EXPECT_EQ(deep.status, 200);
  EXPECT_EQ(root.body, index.body);
  EXPECT_EQ(deep.body, index.body);
  EXPECT_NE(index.Header("content-type").find("text/html"), std::string::npos);
  EXPECT_EQ(root.Header("content-type"), "text/html; charset=utf-8");
}

TEST_F(HttpTest, ImagesAreServedWithTheirType) {
  auto res = server_->Get("/resource/images/bg.jpg");
  EXPECT_EQ(res.status, 200);
  EXPECT_EQ(res.Header("content-type"), "image/jpeg");
  EXPECT_FALSE(res.body.empty());
}

// ---- what the bundles tell a browser: types, framing and script rules, compressed forms, caching

TEST_F(HttpTest, BundleRepliesSayWhatTheyAreAndWhereTheyMayShow) {
  const std::string mgr_script = LinkedFrom(*server_, "/", R"re(src="(/mgr/assets/[^"]+\.js)")re");
  const std::string mgr_style = LinkedFrom(*server_, "/", R"re(href="(/mgr/assets/[^"]+\.css)")re");
  const std::string web_script =
      LinkedFrom(*server_, "/web/", R"re(src="(/web/assets/[^"]+\.js)")re");
  const std::string h5_script = LinkedFrom(*server_, "/h5/", R"re(src="(/h5/static/[^"]+\.js)")re");
  ASSERT_FALSE(mgr_script.empty() || mgr_style.empty() || web_script.empty() || h5_script.empty());
  struct Case {
    std::string path;
    const char* type;
    bool console;  // the console's or the editor's rules
    const char* cache;
  } cases[] = {
      {"/", kPage, true, "no-cache"},
      {"/mgr/video/list", kPage, true, "no-cache"},
      {"/mgr/index.html", kPage, true, "no-cache"},
      {"/mgr/changeLog.html", kPage, true, "no-cache"},
      {mgr_script, kScript, true, kYear},
      {mgr_style, "text/css; charset=utf-8", true, kYear},
      {"/mgr/assets/missing.js", kPage, true, "no-cache"},  // the index page standing in
      {"/mgr/app.json", "application/json", true, "no-cache"},
      {"/web/?id=5", kPage, true, "no-cache"},
      {web_script, kScript, true, kYear},
      {"/h5/home?template=2", kPage, false, "no-cache"},
      {h5_script, kScript, false, kYear},
      {"/h5/lib/config/config.json", "application/json", false, "no-cache"},
      {"/resource/images/bg.jpg", "image/jpeg", false, "no-cache"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    HttpResponse r = server_->Get(c.path);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.Header("content-type"), c.type);
    EXPECT_EQ(r.Header("x-content-type-options"), "nosniff");
    EXPECT_EQ(r.Header("referrer-policy"), "same-origin");
    // Rows with console false expect no framing or policy value, so those replies put no limit on
    // who may frame them.
    EXPECT_EQ(r.Header("x-frame-options"), c.console ? "SAMEORIGIN" : "");
    EXPECT_EQ(r.Header("content-security-policy"), c.console ? kPolicy : "");
    // The missing script shows why the cache rule follows the reply and not the path: an index
    // page kept for a year under a script's address would hide that script once it exists.
    EXPECT_EQ(r.Header("cache-control"), c.cache);
    EXPECT_FALSE(r.Header("etag").empty());
  }
  // An API reply keeps its own type, and none of the bundles' rules.
  HttpResponse api = server_->Get("/v1/admin/login/code");
  EXPECT_EQ(api.status, 200) << api.body;
  EXPECT_EQ(api.Header("content-type"), "application/json");
  EXPECT_FALSE(api.HasHeader("content-security-policy"));
  EXPECT_FALSE(api.HasHeader("x-frame-options"));
  EXPECT_FALSE(api.HasHeader("etag"));
}

// On the wire: the encoded body with its own length, which decodes to the plain one; then a
// validator that spares the next transfer.
TEST_F(HttpTest, CompressedFormsAndConditionalRequestsOverTheWire) {
  const std::string mgr_script = LinkedFrom(*server_, "/", R"re(src="(/mgr/assets/[^"]+\.js)")re");
  for (const std::string& path : {std::string("/"), mgr_script}) {
    SCOPED_TRACE(path);
    HttpResponse plain = server_->Get(path);
    ASSERT_EQ(plain.status, 200);
    EXPECT_EQ(plain.Header("content-encoding"), "");
    // Vary is needed on the plain reply too, or a shared cache could reuse one form for a request
    // with a different Accept-Encoding.
    EXPECT_EQ(plain.Header("vary"), "Accept-Encoding");
    // br wins although it is listed last: all three carry equal weight, so the server chooses. In
    // the next request q=0 rules br out and gzip is left.
    HttpResponse br = server_->Get(path, {{"Accept-Encoding", "gzip, deflate, br"}});
    HttpResponse gz = server_->Get(path, {{"Accept-Encoding", "gzip, br;q=0"}});
    EXPECT_EQ(br.Header("content-encoding"), "br");
    EXPECT_EQ(gz.Header("content-encoding"), "gzip");
    EXPECT_EQ(br.Header("content-length"), std::to_string(br.body.size()));
    EXPECT_EQ(gz.Header("content-length"), std::to_string(gz.body.size()));
    EXPECT_EQ(lr::testing::Unbrotli(br.body), plain.body);
    EXPECT_EQ(lr::testing::Gunzip(gz.body), plain.body);

    // The tag goes back with the same Accept-Encoding that produced it, so it is compared with the
    // form it was issued for.
    HttpResponse again = server_->Get(
        path, {{"Accept-Encoding", "gzip, deflate, br"}, {"If-None-Match", br.Header("etag")}});
    EXPECT_EQ(again.status, 304);
    EXPECT_TRUE(again.body.empty());
    EXPECT_EQ(again.Header("etag"), br.Header("etag"));
    HttpResponse stale = server_->Get(path, {{"If-None-Match", "\"0-0\""}});
    EXPECT_EQ(stale.status, 200);
    EXPECT_EQ(stale.body, plain.body);
  }
  // A file of the static folder: its tag and its date, each answered 304.
  const std::string file = "/share/static/hello.txt";
  HttpResponse first = server_->Get(file);
  ASSERT_EQ(first.status, 200);
  EXPECT_EQ(server_->Get(file, {{"If-None-Match", first.Header("etag")}}).status, 304);
  EXPECT_EQ(server_->Get(file, {{"If-Modified-Since", first.Header("last-modified")}}).status, 304);
}

TEST_F(HttpTest, TrailingSlashAndUncleanPathsRedirect) {
  auto res = server_->Get("/v1/video/list/");
  EXPECT_EQ(res.status, 301);
  EXPECT_EQ(res.Header("location"), "/v1/video/list");
  // Cleaning joins the double slash and drops the dot segment: /v1//video/./list becomes
  // /v1/video/list.
  auto unclean = server_->Get("/v1//video/./list");
  EXPECT_EQ(unclean.status, 301);
  EXPECT_EQ(unclean.Header("location"), "/v1/video/list");
}

TEST_F(HttpTest, MissingContentTypeIsACodecErrorBeforeValidationAndTokenCheck) {
  // The empty object would also fail validation and no token is sent, so getting CODEC back shows
  // that decoding comes before both of those checks.
  auto res = server_->Post("/v1/video/add", "{}", {{"Content-Type", ""}});
  EXPECT_EQ(res.status, 400);
  EXPECT_NE(res.body.find("\"reason\":\"CODEC\""), std::string::npos) << res.body;
  EXPECT_NE(res.body.find("unregister Content-Type: "), std::string::npos) << res.body;
}

TEST_F(HttpTest, InvalidRequestWithoutTokenIsAValidationError) {
  // No token is sent either, so a VALIDATOR reason instead of a 401 puts validation ahead of the
  // token check. The empty object leaves the name at length 0, below the minimum of 1.
  auto res = server_->Post("/v1/video/add", "{}");
  EXPECT_EQ(res.status, 400) << res.body;
  EXPECT_NE(res.body.find("\"reason\":\"VALIDATOR\""), std::string::npos) << res.body;
  EXPECT_NE(res.body.find("invalid AddVideoReq.VideoName: value length must be between 1 and 50 "
                          "runes, inclusive"),
            std::string::npos)
      << res.body;
  // Validation runs outside the access log: a refused message leaves no access line.
  EXPECT_EQ(server_->Stderr().find("VideoVideoService/AddVideo"), std::string::npos);
}

TEST_F(HttpTest, ProtectedRouteWithoutTokenAnswers401WithTraceIdAndAccessLog) {
  auto res = server_->Get("/v1/video/list?site_id=1");
  EXPECT_EQ(res.status, 401) << res.body;
  EXPECT_NE(res.body.find("\"reason\":\"USER_NOT_LOGIN\""), std::string::npos) << res.body;
  EXPECT_TRUE(std::regex_match(res.Header("x-trace-id"), std::regex("[0-9a-f]{32}")))
      << res.Header("x-trace-id");
  // The access line reaches the application log on standard error.
  bool logged = false;
  // Polls for about 250 * 20 ms = 5 s at most, since the log line may arrive after the reply does.
  for (int i = 0; i < 250 && !logged; ++i) {
    logged = server_->Stderr().find("VideoVideoService/ListVideo") != std::string::npos ||
             server_->Stderr().find("\"operation\"") != std::string::npos;
    if (!logged) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(logged) << server_->Stderr();
}

TEST_F(HttpTest, ConsoleRepliesAreNeverStoredAndPublicOnesKeepTheirHeaders) {
  const std::string token = MakeOperatorToken(*dir_);
  const std::vector<std::pair<std::string, std::string>> json = {
      {"Content-Type", "application/json"}};
  // The requests run while the array is built, in the order of the rows, so res already holds the
  // answers when the loop starts.
  struct Case {
    const char* what;
    HttpResponse res;
    // 0 leaves the status unchecked, for rows where only the headers matter.
    int status;
    bool console;
  } cases[] = {
      {"a list with a token", server_->Get("/v1/admin/list?offset=0&limit=10", {Bearer(token)}),
       200, true},
      {"a list without a token", server_->Get("/v1/admin/list?offset=0&limit=10"), 401, true},
      {"a body that does not decode", server_->Post("/v1/admin/add", "{", json), 400, true},
      {"a body that breaks a rule", server_->Post("/v1/video/add", "{}", json), 400, true},
      {"the sign-in captcha", server_->Get("/v1/admin/login/code"), 200, true},
      {"a refused sign-in", server_->Post("/v1/admin/login", R"({"username":"nobody"})", json), 0,
       true},
      {"an import without a token", server_->Post("/v1/tag/batchadd", "", json), 0, true},
      {"a public list", server_->Get("/v1/app/video?site_id=1"), 200, false},
      {"a public refusal", server_->Get("/v1/app/video"), 400, false},
      {"a public body that does not decode", server_->Post("/v1/app/update_popularity", "{", json),
       400, false},
      {"a template download", server_->Get("/v1/tag/template"), 0, true},
      {"the fallback", server_->Get("/v1/nothing/here"), 404, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.status != 0) {
      EXPECT_EQ(c.res.status, c.status) << c.res.body;
    }
    // Refusals are held to the same rule as successes, so the headers must also be set on replies
    // that end before any handler runs, such as one to a body that does not decode.
    if (c.console) {
      EXPECT_EQ(c.res.Header("cache-control"), "no-store");
      EXPECT_EQ(c.res.Header("x-content-type-options"), "nosniff");
    } else {
      EXPECT_FALSE(c.res.HasHeader("cache-control")) << c.res.Header("cache-control");
    }
  }
  // The bundles keep their own rules.
  auto index = server_->Get("/");
  EXPECT_EQ(index.status, 200);
  EXPECT_EQ(index.Header("cache-control"), "no-cache");
}

TEST_F(HttpTest, UnknownTokenAnswersLoginExpired) {
  // The header is well formed but abc is no stored token, and the reason differs from
  // USER_NOT_LOGIN, which a request without the header gets.
  auto res = server_->Get("/v1/video/list?site_id=1", {{"Authorization", "Bearer abc"}});
  EXPECT_EQ(res.status, 401);
  EXPECT_NE(res.body.find("\"reason\":\"AUTHENTICATION_ERROR\""), std::string::npos) << res.body;
  EXPECT_NE(res.body.find("登录状态已过期"), std::string::npos) << res.body;
}

TEST_F(HttpTest, PreflightAnswers) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> headers;
    long status;
    std::string allow_headers;
    std::string allow_methods;
  };
  // The rows walk through the filter's answers: no Origin passes with 200, an Origin without a
  // requested method is 400, PATCH is 405, and the header X-Custom is 403. In the fifth row accept
  // is let through but not listed in the reply. The GET row passes with no method named, since a
  // browser needs no such permission for GET.
  const std::vector<Case> cases = {
      {{}, 200, "", ""},
      {{{"Origin", "http://a.test"}}, 400, "", ""},
      {{{"Origin", "http://a.test"}, {"Access-Control-Request-Method", "PATCH"}}, 405, "", ""},
      {{{"Origin", "http://a.test"},
        {"Access-Control-Request-Method", "POST"},
        {"Access-Control-Request-Headers", "X-Custom"}},
       403,
       "",
       ""},
      {{{"Origin", "http://a.test"},
        {"Access-Control-Request-Method", "DELETE"},
        {"Access-Control-Request-Headers", "content-type, authorization, accept"}},
       200,
       "Content-Type,Authorization",
       "DELETE"},
      {{{"Origin", "http://a.test"}, {"Access-Control-Request-Method", "GET"}}, 200, "", ""},
  };
  for (const auto& c : cases) {
    HttpRequest req;
    req.method = "OPTIONS";
    req.url = "/v1/video/list";
    req.headers = c.headers;
    auto res = server_->Do(req);
    EXPECT_EQ(res.status, c.status);
    EXPECT_TRUE(res.body.empty());
    if (c.status == 200 && !c.headers.empty()) {
      EXPECT_EQ(res.Header("access-control-allow-origin"), "*");
      EXPECT_EQ(res.Header("access-control-allow-headers"), c.allow_headers);
      EXPECT_EQ(res.Header("access-control-allow-methods"), c.allow_methods);
    }
  }
  // The path takes POST, so this GET ends in the common 404. The origin header must be there all
  // the same, or a browser would hide the error from the calling page.
  auto simple = server_->Get("/v1/video/add", {{"Origin", "http://a.test"}});
  EXPECT_EQ(simple.Header("access-control-allow-origin"), "*");
}

TEST_F(HttpTest, StaticFolderServesFilesAndRefusesEscapes) {
  auto ok = server_->Get("/share/static/hello.txt");
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body, "hello static");
  // %2f is an encoded slash and %2e an encoded dot, so the climb shows only after decoding. The
  // first two lead to share/outside.txt, which holds the word secret, and the third to
  // configs/config.yaml two levels up.
  for (const char* path : {"/share/static/..%2foutside.txt", "/share/static/%2e%2e/outside.txt",
                           "/share/static/..%2f..%2fconfigs%2fconfig.yaml"}) {
    auto res = server_->Get(path);
    EXPECT_NE(res.status, 200) << path;
    EXPECT_EQ(res.body.find("secret"), std::string::npos) << path;
  }
}

// ---- pipelined requests

std::string RawGet(const std::string& target, bool close = false) {
  return "GET " + target + " HTTP/1.1\r\nHost: t\r\n" + (close ? "Connection: close\r\n" : "") +
         "\r\n";
}

// Content-Length tells the server where this body stops and the next pipelined request begins, so
// it must be the exact byte count.
std::string RawPost(const std::string& path, const std::string& body, bool close = false) {
  return "POST " + path + " HTTP/1.1\r\nHost: t\r\nContent-Type: application/json\r\n" +
         "Content-Length: " + std::to_string(body.size()) + "\r\n" +
         (close ? "Connection: close\r\n" : "") + "\r\n" + body;
}

// The request with "Connection: close" among its headers.
std::string Closing(std::string request) {
  // The first line break ends the request line, so the header lands ahead of Host: in "GET /nope
  // HTTP/1.1" the break is at 18 and the insert goes to 20. Taking the request by value leaves the
  // caller's copy unchanged.
  request.insert(request.find("\r\n") + 2, "Connection: close\r\n");
  return request;
}

// Each request alone on a connection of its own: the answers a pipeline must give in turn.
std::vector<httptest::RawResponse> AloneAnswers(uint16_t port,
                                                const std::vector<std::string>& requests) {
  std::vector<httptest::RawResponse> out;
  for (const std::string& r : requests) {
    auto one = httptest::SplitResponses(httptest::ExchangeBytes(port, Closing(r)));
    EXPECT_EQ(one.size(), 1u) << r;
    // An empty entry keeps the place when no answer came, so that want[i] still belongs to request
    // i.
    out.push_back(one.empty() ? httptest::RawResponse() : one.front());
  }
  return out;
}

// Headers stay out of the comparison, since each lone request was sent with Connection: close and
// in the pipeline only the last one is. The size is asserted first, so the loop never reads past
// got; want must hold count entries as well.
void ExpectSame(const std::vector<httptest::RawResponse>& got,
                const std::vector<httptest::RawResponse>& want, size_t count) {
  ASSERT_EQ(got.size(), count);
  for (size_t i = 0; i < count; ++i) {
    SCOPED_TRACE("answer " + std::to_string(i + 1));
    EXPECT_EQ(got[i].status, want[i].status);
    EXPECT_EQ(got[i].body, want[i].body);
  }
}

TEST_F(HttpTest, PipelinedRequestsAreAllAnsweredInOrder) {
  const uint16_t port = server_->port();
  const std::string video = "/v1/app/video?site_id=1";
  struct Case {
    const char* name;
    std::vector<std::string> requests;  // the last one is sent closing the connection
  };
  // The last case mixes outcomes on one connection: unknown paths, refusals, a body of broken
  // JSON, a redirect for the trailing slash and ordinary replies. A body left unread or an answer
  // out of turn would shift everything after it.
  const Case cases[] = {
      {"two unknown paths, then a front-end call",
       {RawGet("/nope"), RawGet("/nope"), RawGet(video)}},
      {"two refused calls, then a list",
       {RawGet("/v1/admin/list"), RawGet("/v1/admin/list"), RawGet(video)}},
      {"twelve of every kind",
       {RawGet("/nope"), RawGet("/v1/admin/list"), RawGet(video), RawPost("/v1/video/add", "{}"),
        RawPost("/v1/video/add", "{\"video_name\":"), RawGet("/hello.txt"),
        RawGet("/v1/app/template?site_id=1"), RawGet("/v1/video/list/"),
        RawPost("/v1/common/app_package/receive", R"({"key":"","file_name":"a"})"),
        RawGet("/mgr/index.html"), RawGet("/v1/app/video_navigation?site_id=1"), RawGet("/nope")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The expected answers come from the same live server just before the pipeline runs, so each
    // request used here must give the same body when it is repeated.
    const auto want = AloneAnswers(port, c.requests);
    std::string bytes;
    for (size_t i = 0; i + 1 < c.requests.size(); ++i) bytes += c.requests[i];
    bytes += Closing(c.requests.back());
    ExpectSame(httptest::SplitResponses(httptest::ExchangeBytes(port, bytes)), want,
               c.requests.size());
    // Only the three-request cases are cut at every position, which takes n - 1 exchanges for n
    // bytes. The cuts fall inside request lines, inside headers and between requests, so the
    // server has to keep a partial request until the rest arrives.
    if (c.requests.size() == 3) {
      for (size_t at = 1; at < bytes.size(); ++at) {
        SCOPED_TRACE("split at " + std::to_string(at));
        ExpectSame(httptest::SplitResponses(
                       httptest::ExchangeInParts(port, {bytes.substr(0, at), bytes.substr(at)})),
                   want, c.requests.size());
        // One bad cut is enough. A failed ASSERT inside ExpectSame leaves only that helper, so
        // without this check the loop would go on through the remaining positions.
        if (HasFailure()) return;
      }
    }
  }
}

TEST_F(HttpTest, ABodyPastTheLimitInAPipelineIsAnsweredAfterThoseBeforeItAndEndsIt) {
  const uint16_t port = server_->port();
  // Only the head of the large body is sent: its answer cannot wait for the body.
  const std::string large =
      "POST /v1/video/add HTTP/1.1\r\nHost: t\r\n"
      "Content-Type: application/json\r\nContent-Length: " +
      std::to_string(33u << 20) + "\r\n\r\n{";
  // The declared length is 33 << 20 = 34603008 bytes, and only an opening brace follows the head.
  // The last RawGet falls within that declared body, so three answers come back for four requests.
  auto got = httptest::SplitResponses(httptest::ExchangeBytes(
      port, RawGet("/nope") + RawGet("/v1/admin/list") + large + RawGet("/nope", true)));
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].status, 404);
  EXPECT_EQ(got[1].status, 401);
  EXPECT_EQ(got[2].status, 413);
  // With the body unread there is no telling where another request would start, so the connection
  // has to close.
  EXPECT_EQ(got[2].Header("connection"), "close");
}

}  // namespace
}  // namespace lr::e2e
