// gzip-coded API replies through the real binary: a request that accepts gzip gets the coded
// form of exactly the plain reply, with its own length, whether the reply is built whole or
// written to a file as it is made; short replies and requests that do not accept gzip go plain.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/harness/main_db.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/support/content_coding/content_coding.h"

namespace lr::e2e {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

class ApiGzipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<ServerProcess>(ServerProcess::Start(dir_));
    // Sixty videos of about 5 KB each: a list of them is written to its file in two pieces.
    for (int i = 1; i <= 60; ++i) {
      std::string play;
      for (int n = 1; n <= 100; ++n) {
        play += "第" + std::to_string(n) + "集$https://cdn.x.test/v/" +
                std::to_string(i * 100 + n) + "/index.m3u8#";
      }
      MainDbRows(
          dir_,
          "INSERT INTO t_video (f_id, f_name, f_actors, f_categ_id, f_status, f_price_type, "
          "f_site_id, f_popularity, f_score, f_play_url, f_introduction, f_created_at, "
          "f_updated_at, f_deleted_at) VALUES (?, ?, '甲,乙', 1, 1, 1, 1, ?, 83, ?, ?, ?, ?, "
          "0)",
          {int64_t{i}, "片\"" + std::to_string(i) + "\\", int64_t{i % 7}, play,
           "简介 <b>" + std::to_string(i) + "</b>", int64_t{i}, int64_t{i}});
    }
  }

  // The reply and its body once decoded; the length sent is the length of the bytes received.
  std::pair<HttpResponse, std::string> Get(const std::string& path, const Headers& headers) {
    HttpResponse res = server_->Get(path, headers);
    EXPECT_TRUE(res.error.empty()) << res.error;
    EXPECT_EQ(res.Header("content-length"), std::to_string(res.body.size()));
    if (res.Header("content-encoding") != "gzip") return {res, res.body};
    std::optional<std::string> plain = lr::testing::Gunzip(res.body);
    EXPECT_TRUE(plain.has_value()) << "not one whole gzip member";
    return {res, plain.value_or("")};
  }

  Workdir dir_;
  std::unique_ptr<ServerProcess> server_;
};

TEST_F(ApiGzipTest, CodedRepliesDecodeToThePlainBytes) {
  struct Case {
    const char* name;
    const char* path;
    const char* accept;
    const char* accept_encoding;  // nullptr: no header
    bool coded;
  };
  const Case cases[] = {
      {"a long JSON list", "/v1/app/video?site_id=1&limit=50", "", "gzip, deflate, br", true},
      {"the list as XML", "/v1/app/video?site_id=1&limit=50", "application/xml", "gzip", true},
      {"the list as YAML", "/v1/app/video?site_id=1&limit=50", "application/yaml", "gzip", true},
      {"a list written to its file", "/v1/app/video?site_id=1&limit=0", "", "gzip", true},
      {"a file reply too short to code", "/v1/app/video?site_id=2&limit=0", "", "gzip", false},
      {"a short reply", "/v1/app/video?site_id=2&limit=20", "", "gzip", false},
      {"a refusal", "/v1/app/video?site_id=1&limit=20&sort=nope", "", "gzip", false},
      {"no Accept-Encoding", "/v1/app/video?site_id=1&limit=50", "", nullptr, false},
      {"gzip refused", "/v1/app/video?site_id=1&limit=50", "", "gzip;q=0, br", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Headers plain_headers;
    if (*c.accept != '\0') plain_headers.emplace_back("Accept", c.accept);
    Headers headers = plain_headers;
    if (c.accept_encoding != nullptr) headers.emplace_back("Accept-Encoding", c.accept_encoding);

    auto [plain, plain_text] = Get(c.path, plain_headers);
    auto [res, text] = Get(c.path, headers);
    EXPECT_EQ(plain.Header("content-encoding"), "");
    EXPECT_EQ(res.Header("content-encoding"), c.coded ? "gzip" : "");
    EXPECT_EQ(res.Header("vary"), "Accept-Encoding");
    EXPECT_EQ(res.status, plain.status);
    EXPECT_EQ(res.Header("content-type"), plain.Header("content-type"));
    EXPECT_EQ(text, plain_text);
    if (c.coded) {
      EXPECT_LT(res.body.size(), plain.body.size() / 4);
    }
  }
}

}  // namespace
}  // namespace lr::e2e
