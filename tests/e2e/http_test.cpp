// The HTTP face of the real server: fallback, bundles, redirects, decoding, the token check,
// the cross-origin filter, the static folder and pipelined requests.
#include <filesystem>
#include <regex>

#include <gtest/gtest.h>

#include "tests/e2e/harness/server_process.h"
#include "tests/unit/internal/server/http/raw_client.h"

namespace lr::e2e {
namespace {

namespace fs = std::filesystem;

class HttpTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new Workdir();
    dir_->Write("share/static/hello.txt", "hello static");
    dir_->Write("share/outside.txt", "secret");
    ServerConfig cfg;
    cfg.static_dir = "share/static";
    server_ = new ServerProcess(ServerProcess::Start(*dir_, cfg));
  }
  static void TearDownTestSuite() {
    delete server_;
    delete dir_;
  }
  static Workdir* dir_;
  static ServerProcess* server_;
};

Workdir* HttpTest::dir_ = nullptr;
ServerProcess* HttpTest::server_ = nullptr;

TEST_F(HttpTest, WrongVerbAndUnknownPathsAnswerTheCommon404) {
  for (const char* path : {"/v1/video/add", "/nope", "/resource/other", "/favicon.ico",
                           "/resource/images/missing.jpg"}) {
    auto res = server_->Get(path);
    EXPECT_EQ(res.status, 404) << path;
    EXPECT_EQ(res.body, R"({"code":404,"reason":"RESOURCE_NOT_FOUND","message":"资源为未找到"})")
        << path;
  }
}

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

TEST_F(HttpTest, TrailingSlashAndUncleanPathsRedirect) {
  auto res = server_->Get("/v1/video/list/");
  EXPECT_EQ(res.status, 301);
  EXPECT_EQ(res.Header("location"), "/v1/video/list");
  auto unclean = server_->Get("/v1//video/./list");
  EXPECT_EQ(unclean.status, 301);
  EXPECT_EQ(unclean.Header("location"), "/v1/video/list");
}

TEST_F(HttpTest, MissingContentTypeIsACodecErrorBeforeValidationAndTokenCheck) {
  auto res = server_->Post("/v1/video/add", "{}", {{"Content-Type", ""}});
  EXPECT_EQ(res.status, 400);
  EXPECT_NE(res.body.find("\"reason\":\"CODEC\""), std::string::npos) << res.body;
  EXPECT_NE(res.body.find("unregister Content-Type: "), std::string::npos) << res.body;
}

TEST_F(HttpTest, InvalidRequestWithoutTokenIsAValidationError) {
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
  for (int i = 0; i < 250 && !logged; ++i) {
    logged = server_->Stderr().find("VideoVideoService/ListVideo") != std::string::npos ||
             server_->Stderr().find("\"operation\"") != std::string::npos;
    if (!logged) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(logged) << server_->Stderr();
}

TEST_F(HttpTest, UnknownTokenAnswersLoginExpired) {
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
  auto simple = server_->Get("/v1/video/add", {{"Origin", "http://a.test"}});
  EXPECT_EQ(simple.Header("access-control-allow-origin"), "*");
}

TEST_F(HttpTest, StaticFolderServesFilesAndRefusesEscapes) {
  auto ok = server_->Get("/share/static/hello.txt");
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body, "hello static");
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

std::string RawPost(const std::string& path, const std::string& body, bool close = false) {
  return "POST " + path + " HTTP/1.1\r\nHost: t\r\nContent-Type: application/json\r\n" +
         "Content-Length: " + std::to_string(body.size()) + "\r\n" +
         (close ? "Connection: close\r\n" : "") + "\r\n" + body;
}

uint16_t PortOf(const ServerProcess& s) {
  return static_cast<uint16_t>(std::stoi(s.base_url().substr(s.base_url().rfind(':') + 1)));
}

// The request with "Connection: close" among its headers.
std::string Closing(std::string request) {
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
    out.push_back(one.empty() ? httptest::RawResponse() : one.front());
  }
  return out;
}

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
  const uint16_t port = PortOf(*server_);
  const std::string video = "/v1/app/video?site_id=1";
  struct Case {
    const char* name;
    std::vector<std::string> requests;  // the last one is sent closing the connection
  };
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
    const auto want = AloneAnswers(port, c.requests);
    std::string bytes;
    for (size_t i = 0; i + 1 < c.requests.size(); ++i) bytes += c.requests[i];
    bytes += Closing(c.requests.back());
    ExpectSame(httptest::SplitResponses(httptest::ExchangeBytes(port, bytes)), want,
               c.requests.size());
    if (c.requests.size() == 3) {
      for (size_t at = 1; at < bytes.size(); ++at) {
        SCOPED_TRACE("split at " + std::to_string(at));
        ExpectSame(httptest::SplitResponses(
                       httptest::ExchangeInParts(port, {bytes.substr(0, at), bytes.substr(at)})),
                   want, c.requests.size());
        if (HasFailure()) return;
      }
    }
  }
}

TEST_F(HttpTest, ABodyPastTheLimitInAPipelineIsAnsweredAfterThoseBeforeItAndEndsIt) {
  const uint16_t port = PortOf(*server_);
  // Only the head of the large body is sent: its answer cannot wait for the body.
  const std::string large =
      "POST /v1/video/add HTTP/1.1\r\nHost: t\r\n"
      "Content-Type: application/json\r\nContent-Length: " +
      std::to_string(33u << 20) + "\r\n\r\n{";
  auto got = httptest::SplitResponses(httptest::ExchangeBytes(
      port, RawGet("/nope") + RawGet("/v1/admin/list") + large + RawGet("/nope", true)));
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].status, 404);
  EXPECT_EQ(got[1].status, 401);
  EXPECT_EQ(got[2].status, 413);
  EXPECT_EQ(got[2].Header("connection"), "close");
}

}  // namespace
}  // namespace lr::e2e
