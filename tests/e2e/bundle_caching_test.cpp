// What a repeat visit may fetch again: every file of the H5 bundle, as the build wrote it, and an
// uploaded picture of the static folder, through the real binary. A file whose name carries a
// content hash is kept for a year without asking; any other answers a conditional request with
// a 304 and no body, so only the API's replies travel on a visit after the first.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/shared_server_test.h"
#include "tests/support/content_coding/content_coding.h"

namespace lr::e2e {
namespace {

namespace fs = std::filesystem;

constexpr char kYear[] = "public, max-age=31536000, immutable";
// What Chromium sends.
constexpr char kAccept[] = "gzip, deflate, br, zstd";
constexpr char kPicture[] = "share/static/upload/images/2026/cover.png";

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The body as the client reads it after decoding.
std::optional<std::string> Decoded(const HttpResponse& r) {
  const std::string coding = r.Header("content-encoding");
  if (coding == "br") return lr::testing::Unbrotli(r.body);
  if (coding == "gzip") return lr::testing::Gunzip(r.body);
  if (coding.empty()) return r.body;
  return std::nullopt;
}

// The names the build gives the files it hashes: "static/<name>-<8 characters>.<extension>".
bool HashNamed(const std::string& rel) {
  static const std::regex hashed(R"(static/[^/]+-[A-Za-z0-9_-]{8}\.[a-z0-9]+)");
  return std::regex_match(rel, hashed);
}

class BundleCachingTest : public SharedServerTest<BundleCachingTest> {
 protected:
  static void SetUpTestSuite() {
    ServerConfig cfg;
    cfg.static_dir = "share/static";
    std::string png("\x89PNG\r\n\x1a\n", 8);
    png += std::string(300, '\x5a');
    StartServer(cfg, {{kPicture, png}});
  }

  // The 304 that spares the body: same validator, nothing after the head.
  static void ExpectUnchanged(const std::string& path,
                              std::vector<std::pair<std::string, std::string>> condition,
                              const std::string& etag) {
    condition.emplace_back("Accept-Encoding", kAccept);
    HttpResponse again = server_->Get(path, condition);
    EXPECT_EQ(again.status, 304) << condition.front().first;
    EXPECT_TRUE(again.body.empty());
    EXPECT_EQ(again.Header("etag"), etag);
  }
};

TEST_F(BundleCachingTest, EveryH5FileIsKeptForAYearOrAnswersItsValidatorWith304) {
  const fs::path root = LR_H5_BUNDLE_DIR;
  ASSERT_TRUE(fs::exists(root / "index.html")) << root;
  int hashed = 0, revalidated = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string rel = entry.path().lexically_relative(root).generic_string();
    const std::string path = "/h5/" + rel;
    SCOPED_TRACE(path);
    HttpResponse r = server_->Get(path, {{"Accept-Encoding", kAccept}});
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(Decoded(r), ReadBytes(entry.path())) << "the bytes as the build wrote them";
    EXPECT_EQ(r.Header("x-content-type-options"), "nosniff");
    EXPECT_EQ(r.Header("referrer-policy"), "same-origin");
    const std::string etag = r.Header("etag");
    EXPECT_EQ(server_->Get(path, {{"Accept-Encoding", kAccept}}).Header("etag"), etag)
        << "a validator that stays put";
    if (HashNamed(rel)) {
      ++hashed;
      EXPECT_EQ(r.Header("cache-control"), kYear);
    } else {
      ++revalidated;
      // Asked again on every visit: a deployment may change it, or it names the hashed files.
      EXPECT_EQ(r.Header("cache-control"), "no-cache");
      ASSERT_FALSE(etag.empty());
      ExpectUnchanged(path, {{"If-None-Match", etag}}, etag);
    }
  }
  EXPECT_GT(hashed, 10) << "the views, styles and kit the build hashed";
  EXPECT_GE(revalidated, 3) << "the index page, the icon and the settings file";

  // The entry page as it stands in for the site's addresses.
  for (const char* path : {"/h5/", "/h5/?template=1", "/h5/video/detail?id=5"}) {
    SCOPED_TRACE(path);
    HttpResponse page = server_->Get(path, {{"Accept-Encoding", kAccept}});
    ASSERT_EQ(page.status, 200);
    EXPECT_EQ(page.Header("cache-control"), "no-cache");
    ExpectUnchanged(path, {{"If-None-Match", page.Header("etag")}}, page.Header("etag"));
  }
}

TEST_F(BundleCachingTest, AnUploadedPictureAnswersEitherValidatorWith304) {
  const std::string path = std::string("/") + kPicture;
  HttpResponse r = server_->Get(path, {{"Accept-Encoding", kAccept}});
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.Header("content-type"), "image/png");
  EXPECT_EQ(r.body, ReadBytes(dir_->File(kPicture)));
  const std::string etag = r.Header("etag"), date = r.Header("last-modified");
  ASSERT_FALSE(etag.empty());
  ASSERT_FALSE(date.empty());
  EXPECT_EQ(server_->Get(path).Header("etag"), etag);
  ExpectUnchanged(path, {{"If-None-Match", etag}}, etag);
  ExpectUnchanged(path, {{"If-Modified-Since", date}}, etag);
  EXPECT_EQ(server_->Get(path, {{"If-None-Match", R"("0-0")"}}).status, 200);
}

}  // namespace
}  // namespace lr::e2e
