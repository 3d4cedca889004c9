// What the real binary tells a browser about each reply of its bundles (their types, the framing
// and script rules per bundle, the compressed forms and the caching rules) and of its static
// folder, against an API reply, which keeps its own.
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/harness/server_process.h"
#include "tests/support/content_coding/content_coding.h"

namespace lr::e2e {
namespace {

constexpr char kPage[] = "text/html; charset=utf-8";
constexpr char kScript[] = "text/javascript; charset=utf-8";
constexpr char kPolicy[] =
    "frame-ancestors 'self'; object-src 'none'; base-uri 'self'; script-src 'self'";
constexpr char kYear[] = "public, max-age=31536000, immutable";

class DeliveryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new Workdir();
    dir_->Write("share/static/upload/images/cover.png", std::string("\x89PNG\r\n\x1a\n", 8));
    ServerConfig cfg;
    cfg.static_dir = "share/static";
    server_ = new ServerProcess(ServerProcess::Start(*dir_, cfg));
  }
  static void TearDownTestSuite() {
    delete server_;
    delete dir_;
  }

  // The first address the page at path loads that matches the pattern.
  static std::string Linked(const std::string& path, const char* pattern) {
    std::string html = server_->Get(path).body;
    std::smatch m;
    return std::regex_search(html, m, std::regex(pattern)) ? std::string(m[1]) : std::string();
  }

  static Workdir* dir_;
  static ServerProcess* server_;
};

Workdir* DeliveryTest::dir_ = nullptr;
ServerProcess* DeliveryTest::server_ = nullptr;

TEST_F(DeliveryTest, BundleRepliesSayWhatTheyAreAndWhereTheyMayShow) {
  const std::string mgr_script = Linked("/", R"re(src="(/mgr/assets/[^"]+\.js)")re");
  const std::string web_script = Linked("/web/", R"re(src="(/web/assets/[^"]+\.js)")re");
  const std::string h5_script = Linked("/h5/", R"re(src="(/h5/static/[^"]+\.js)")re");
  ASSERT_FALSE(mgr_script.empty() || web_script.empty() || h5_script.empty());
  struct Case {
    std::string path;
    const char* type;
    bool console;  // the console's or the editor's rules
    const char* cache;
  } cases[] = {
      {"/", kPage, true, "no-cache"},
      {"/mgr/video/list", kPage, true, "no-cache"},
      {mgr_script, kScript, true, kYear},
      {"/web/?id=5", kPage, true, "no-cache"},
      {web_script, kScript, true, kYear},
      {"/h5/home?template=2", kPage, false, "no-cache"},
      {h5_script, kScript, false, kYear},
      {"/resource/images/bg.jpg", "image/jpeg", false, "no-cache"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    HttpResponse r = server_->Get(c.path);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.Header("content-type"), c.type);
    EXPECT_EQ(r.Header("x-content-type-options"), "nosniff");
    EXPECT_EQ(r.Header("referrer-policy"), "same-origin");
    EXPECT_EQ(r.Header("x-frame-options"), c.console ? "SAMEORIGIN" : "");
    EXPECT_EQ(r.Header("content-security-policy"), c.console ? kPolicy : "");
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
TEST_F(DeliveryTest, CompressedFormsAndConditionalRequestsOverTheWire) {
  const std::string mgr_script = Linked("/", R"re(src="(/mgr/assets/[^"]+\.js)")re");
  for (const std::string& path : {std::string("/"), mgr_script}) {
    SCOPED_TRACE(path);
    HttpResponse plain = server_->Get(path);
    ASSERT_EQ(plain.status, 200);
    EXPECT_EQ(plain.Header("content-encoding"), "");
    EXPECT_EQ(plain.Header("vary"), "Accept-Encoding");
    HttpResponse br = server_->Get(path, {{"Accept-Encoding", "gzip, deflate, br"}});
    HttpResponse gz = server_->Get(path, {{"Accept-Encoding", "gzip, br;q=0"}});
    EXPECT_EQ(br.Header("content-encoding"), "br");
    EXPECT_EQ(gz.Header("content-encoding"), "gzip");
    EXPECT_EQ(br.Header("content-length"), std::to_string(br.body.size()));
    EXPECT_EQ(gz.Header("content-length"), std::to_string(gz.body.size()));
    EXPECT_EQ(lr::testing::Unbrotli(br.body), plain.body);
    EXPECT_EQ(lr::testing::Gunzip(gz.body), plain.body);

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
  HttpResponse cover = server_->Get("/share/static/upload/images/cover.png");
  ASSERT_EQ(cover.status, 200);
  EXPECT_EQ(cover.Header("x-content-type-options"), "nosniff");
  EXPECT_EQ(
      server_
          ->Get("/share/static/upload/images/cover.png", {{"If-None-Match", cover.Header("etag")}})
          .status,
      304);
  EXPECT_EQ(server_
                ->Get("/share/static/upload/images/cover.png",
                      {{"If-Modified-Since", cover.Header("last-modified")}})
                .status,
            304);
}

}  // namespace
}  // namespace lr::e2e
