#include <gtest/gtest.h>

#include <string>

#include "tests/browser/browser_case.h"
#include "tests/e2e/harness/main_db.h"

namespace lr::browser {
namespace {

class SystemScreensTest : public BrowserTest {};

// The image limits and the video collection rules saved through their forms are the stored
// documents; the forms read them back after a reload (checked in the case).
TEST_F(SystemScreensTest, OperatorSavesSettingDocuments) {
  RunCase("system_settings");
  EXPECT_EQ(e2e::MainDbText(dir_,
                            "SELECT f_value FROM t_system_config WHERE f_config_type = 1 AND "
                            "f_deleted_at = 0"),
            R"({"volume":2048,"img_type":[0,1,3]})");
  const std::string video = e2e::MainDbText(
      dir_, "SELECT f_value FROM t_system_config WHERE f_config_type = 7 AND f_deleted_at = 0");
  EXPECT_NE(video.find(R"("random_popularity":1)"), std::string::npos) << video;
  EXPECT_NE(video.find(R"("put_rule":[0,2,3,4])"), std::string::npos) << video;
  EXPECT_NE(video.find(R"("title_filter":"旧片名:新片名")"), std::string::npos) << video;
}

// Of the sets added through the screen, one is left, and it is the enabled one.
TEST_F(SystemScreensTest, OnlyOneCustomSetIsEnabled) {
  RunCase("custom_sets");
  e2e::SqlRows sets = e2e::MainDbRows(
      dir_, "SELECT f_value FROM t_system_config WHERE f_config_type = 4 AND f_deleted_at = 0");
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_NE(sets[0][0].find(R"("title":"品牌乙")"), std::string::npos) << sets[0][0];
  EXPECT_NE(sets[0][0].find(R"("status":1)"), std::string::npos) << sets[0][0];
}

// The video covers holding the old domain are rewritten; a deleted video and other hosts stay.
TEST_F(SystemScreensTest, DomainReplacedAcrossStoredVideos) {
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
  RunCase("domain_replace");
  EXPECT_EQ(e2e::MainDbRows(dir_,
                            "SELECT f_id, f_cover_horizontal, f_cover_vertical FROM t_video "
                            "ORDER BY f_id"),
            (e2e::SqlRows{
                {"61", "http://cdn.example.net/1h.jpg", "http://cdn.example.net/1v.jpg"},
                {"62", "https://keep.example.org/2h.jpg", "http://cdn.example.net/2v.jpg"},
                {"63", "http://old.example.com/3h.jpg", ""},
                {"64", "https://keep.example.org/4h.jpg", ""},
            }));
}

// The lines kept through the screen are the rows: one per pair, the removed pair gone, the
// deleted line's rows gone, and the new line numbered after the highest left.
TEST_F(SystemScreensTest, PlayLinesAddedChangedAndDeleted) {
  RunCase("play_lines");
  EXPECT_EQ(e2e::MainDbRows(dir_,
                            "SELECT f_name, f_order, f_domain, f_seed_mark, f_remark, f_status "
                            "FROM t_play_line ORDER BY f_order, f_seed_mark"),
            (e2e::SqlRows{
                {"线路一", "1", "https://a1.example.com", "s1", "主线路（新）", "1"},
                {"线路一", "1", "https://a3.example.com", "s3", "主线路（新）", "1"},
                {"线路三", "2", "https://c1.example.com", "c", "", "1"},
            }));
}

}  // namespace
}  // namespace lr::browser
