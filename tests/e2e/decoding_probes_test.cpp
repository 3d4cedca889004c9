// Hostile bodies through the real binary: a YAML alias bomb without a token, a single value
// given where a list belongs, and control characters that a YAML reply must carry.
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <fstream>
#include <string>

#include "tests/e2e/harness/main_db.h"
#include "tests/e2e/harness/managed_api_test.h"
#include "tests/unit/support/alias_bomb.h"

namespace lr::e2e {
namespace {

const std::string kCodec = R"({"code":400,"reason":"CODEC","message":"body unmarshal )";

// A figure of /proc/PID/status in KiB ("VmRSS", "VmHWM"); -1 when missing.
long ProcStatusKib(int pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
  }
  return -1;
}

using lr::testing::AliasBomb;

class DecodingProbesTest : public ManagedApiTest {
 protected:
  int64_t LiveVideos() {
    return std::stoll(MainDbText(dir_, "SELECT COUNT(*) FROM t_video WHERE f_deleted_at = 0"));
  }
};

TEST_F(DecodingProbesTest, YamlAliasBombIsRefusedWithoutGrowingTheServer) {
  const std::string refused =
      kCodec + R"(document too large once its aliases are expanded","metadata":{}})";
  // An open route: decoding runs before any token check. Copied out, the 370 bytes would be
  // ten million texts, about a gigabyte.
  const std::string bomb = AliasBomb(7);
  ASSERT_EQ(bomb.size(), 370u);
  for (int i = 0; i < 3; ++i) {
    auto res =
        server_->Post("/v1/app/update_popularity", bomb, {{"Content-Type", "application/yaml"}});
    EXPECT_EQ(res.status, 400);
    EXPECT_EQ(res.body, refused);
  }
  EXPECT_LT(ProcStatusKib(server_->pid(), "VmHWM"), 200 << 10);
  EXPECT_LT(ProcStatusKib(server_->pid(), "VmRSS"), 200 << 10);
  EXPECT_EQ(server_->Get("/v1/app/video?site_id=1").status, 200);
}

TEST_F(DecodingProbesTest, ASingleValueForAListDeletesNothing) {
  ExpectOk(Post("/v1/video/add", R"({"video_name":"留","site_id":3,"video_status":1,)"
                                 R"("video_price_type":1,"video_origin":1})"));
  const std::string id =
      MainDbText(dir_, "SELECT f_id FROM t_video WHERE f_deleted_at = 0 AND f_name = '留'");
  ASSERT_EQ(LiveVideos(), 1);
  const std::string refused =
      kCodec + R"(field \"video_id\" takes a list, not a single value","metadata":{}})";
  for (const std::string& body :
       {R"({"video_id":")" + id + R"("})", R"({"video_id":)" + id + "}"}) {
    auto with_token = Post("/v1/video/del", body);
    EXPECT_EQ(with_token.status, 400) << body;
    EXPECT_EQ(with_token.body, refused) << body;
    auto without = server_->Post("/v1/video/del", body);
    EXPECT_EQ(without.body, refused) << body;
  }
  EXPECT_EQ(LiveVideos(), 1);
  ExpectOk(Post("/v1/video/del", R"({"video_id":[")" + id + R"("]})"));
  EXPECT_EQ(LiveVideos(), 0);
}

TEST_F(DecodingProbesTest, YamlTagListCarriesControlCharactersExactly) {
  // DEL, two C0 controls, a C1 control and the byte order mark, stored as given.
  const std::string name =
      "a\x01\x1f\x7f"
      "b\xC2\x85\xEF\xBB\xBF";
  ExpectOk(Post("/v1/tag/add",
                R"({"tag_name":"a\u0001\u001f\u007fb\u0085\ufeff","tag_module":1,"site_id":2})"));
  ASSERT_EQ(MainDbText(dir_, "SELECT f_name FROM t_tag WHERE f_deleted_at = 0"), name);
  auto res = server_->Get("/v1/tag/list?site_id=2&module=1",
                          {Bearer(token_), {"Accept", "application/yaml"}});
  ASSERT_EQ(res.status, 200) << res.body;
  EXPECT_EQ(res.Header("content-type"), "application/yaml");
  EXPECT_EQ(res.body.find('\x7f'), std::string::npos) << res.body;
  const YAML::Node doc = YAML::Load(res.body);
  ASSERT_EQ(doc["tags"].size(), 1u) << res.body;
  EXPECT_EQ(doc["tags"][0]["tag_name"].as<std::string>(), name) << res.body;
}

}  // namespace
}  // namespace lr::e2e
