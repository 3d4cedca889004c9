#include <gtest/gtest.h>
#include <zip.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/browser/browser_case.h"
#include "tests/e2e/harness/main_db.h"
#include "tests/support/fake_platform/fake_platform.h"

namespace lr::browser {
namespace {

class SystemScreensTest : public BrowserTest {};

// One operator's session over the system screens (cases/system_screens.mjs), then what it left
// in the database: the setting documents saved through their forms, the one custom set left
// (the enabled one), the video covers rewritten by the domain replacement (a deleted video and
// other hosts untouched) and the play lines kept (the removed pair and the deleted line gone,
// the new line numbered after the highest left).
TEST_F(SystemScreensTest, OperatorUsesTheSystemScreens) {
  e2e::MainDbExec(dir_,
                  "INSERT INTO t_video (f_id, f_name, f_status, f_price_type, f_site_id, "
                  "f_popularity, f_play_url, f_cover_horizontal, f_cover_vertical, f_created_at, "
                  "f_updated_at, f_deleted_at) VALUES "
                  "(61, 'a', 1, 1, 1, 0, '[]', 'http://old.example.com/1h.jpg', "
                  "'http://old.example.com/1v.jpg', 1, 1, 0),"
                  "(62, 'b', 1, 1, 1, 0, '[]', 'https://keep.example.org/2h.jpg', "
                  "'http://old.example.com/2v.jpg', 1, 1, 0),"
                  "(63, 'c', 1, 1, 1, 0, '[]', 'http://old.example.com/3h.jpg', '', 1, 1, 9),"
                  "(64, 'd', 1, 1, 1, 0, '[]', 'https://keep.example.org/4h.jpg', '', 1, 1, 0);");
  RunCase("system_screens");

  EXPECT_EQ(e2e::MainDbText(dir_,
                            "SELECT f_value FROM t_system_config WHERE f_config_type = 1 AND "
                            "f_deleted_at = 0"),
            R"({"volume":2048,"img_type":[0,1,3]})");
  const std::string video = e2e::MainDbText(
      dir_, "SELECT f_value FROM t_system_config WHERE f_config_type = 7 AND f_deleted_at = 0");
  EXPECT_NE(video.find(R"("random_popularity":1)"), std::string::npos) << video;
  EXPECT_NE(video.find(R"("put_rule":[0,2,3,4])"), std::string::npos) << video;
  EXPECT_NE(video.find(R"("title_filter":"旧片名:新片名")"), std::string::npos) << video;

  EXPECT_EQ(e2e::MainDbText(dir_,
                            "SELECT f_value FROM t_system_config WHERE f_config_type = 6 AND "
                            "f_deleted_at = 0"),
            R"({"cms_code":"station-42"})");

  e2e::SqlRows sets = e2e::MainDbRows(
      dir_, "SELECT f_value FROM t_system_config WHERE f_config_type = 4 AND f_deleted_at = 0");
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_NE(sets[0][0].find(R"("title":"品牌乙")"), std::string::npos) << sets[0][0];
  EXPECT_NE(sets[0][0].find(R"("status":1)"), std::string::npos) << sets[0][0];

  EXPECT_EQ(e2e::MainDbRows(dir_,
                            "SELECT f_id, f_cover_horizontal, f_cover_vertical FROM t_video "
                            "ORDER BY f_id"),
            (e2e::SqlRows{
                {"61", "http://cdn.example.net/1h.jpg", "http://cdn.example.net/1v.jpg"},
                {"62", "https://keep.example.org/2h.jpg", "http://cdn.example.net/2v.jpg"},
                {"63", "http://old.example.com/3h.jpg", ""},
                {"64", "https://keep.example.org/4h.jpg", ""},
            }));

  EXPECT_EQ(e2e::MainDbRows(dir_,
                            "SELECT f_name, f_order, f_domain, f_seed_mark, f_remark, f_status "
                            "FROM t_play_line ORDER BY f_order, f_seed_mark"),
            (e2e::SqlRows{
                {"线路一", "1", "https://a1.example.com", "s1", "主线路（新）", "1"},
                {"线路一", "1", "https://a3.example.com", "s3", "主线路（新）", "1"},
                {"线路三", "2", "https://c1.example.com", "c", "", "1"},
            }));
}

// A release archive holding one file, as bytes.
std::string SystemReleaseZip(const e2e::Workdir& dir, const std::string& name,
                             const std::string& body) {
  const std::string path = dir.File("release.zip");
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  EXPECT_NE(z, nullptr);
  zip_source_t* src = zip_source_buffer(z, body.data(), body.size(), 0);
  EXPECT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8), 0);
  EXPECT_EQ(zip_close(z), 0);
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::filesystem::remove(path);
  return ss.str();
}

// The platform offers a newer release, whose archive the server downloads and unpacks.
class SystemUpgradeTest : public BrowserTest {
 protected:
  e2e::ServerConfig ServerSettings() override {
    platform_.http().On(
        "POST", lr::testing::kConnectPath,
        lr::testing::Reply(
            200,
            R"({"enable":1,"version":{"version_name":"1.2.0","version_code":10200,"version_content":"修复若干问题"}})"));
    platform_.http().On(
        "GET", lr::testing::kReleasePath,
        lr::testing::Reply(200, SystemReleaseZip(dir_, "share/released.txt", "from the release")));
    std::filesystem::create_directories(dir_.File("share/upgrade"));
    e2e::ServerConfig cfg;
    cfg.srv_configure = platform_.SrvConfigure({platform_.Address()});
    return cfg;
  }

  lr::testing::FakePlatform platform_;
};

// The screen shows the offer, starts the upgrade and follows the server until it has exited
// after unpacking the release.
TEST_F(SystemUpgradeTest, OfferedReleaseInstalledFromTheScreen) {
  RunCase("system_upgrade");
  auto status = server_->Wait(std::chrono::seconds(30));
  ASSERT_TRUE(status.has_value()) << "the upgrade did not end the process";
  EXPECT_EQ(*status, 0) << server_->Stderr();
  EXPECT_EQ(dir_.Read("share/released.txt"), "from the release");
}

}  // namespace
}  // namespace lr::browser
