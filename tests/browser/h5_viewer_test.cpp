#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/browser/browser_case.h"
#include "tests/browser/h5_seed.h"
#include "tests/e2e/harness/main_db.h"

namespace lr::browser {
namespace {

// A site whose video page is designed as the shipped style has it (a 「猜你喜欢」 grid of the
// site's hottest videos) and whose films came from a seed site: the first keeps only the seed
// site's path on its first line and has a second line this server plays, the second has only
// such a path, the third no line at all.
constexpr int64_t kViewerSite = 11, kViewerTemplate = 34;
constexpr int64_t kTwoLines = 55, kOneLine = 56, kNoLine = 57;

void ViewerSeed(const e2e::Workdir& dir) {
  auto run = [&](const std::string& sql, const std::vector<e2e::SqlArg>& args = {}) {
    e2e::MainDbRows(dir, sql, args);
  };
  run("INSERT INTO t_site (f_id, f_site_name, f_type, f_status, f_introduction, f_order, "
      "f_created_user_id, f_created_user_name, f_icon, f_icon_type, f_created_at, f_updated_at, "
      "f_deleted_at) VALUES (?, '影视站', 1, 1, '', 1, 1, 'admin', '', 1, 1, 1, 0)",
      {kViewerSite});
  const std::string design =
      H5Design(R"("video_site_id":"11","article_site_id":"0","picture_site_id":"0",)"
               R"("adv_lib_id":"0")",
               R"({"id":"home","kind":"home","name":"首页","components":[)"
               R"({"id":"g","type":"video_grid","title":"最新上线","source":"latest",)"
               R"("category_id":"0","album_id":"0","count":6,"columns":3}]},)"
               R"({"id":"vd","kind":"video_detail","name":"影视详情","components":[)"
               R"({"id":"video-detail-like","type":"video_grid","title":"猜你喜欢",)"
               R"("source":"hottest","category_id":"0","album_id":"0","count":6,"columns":3}]})");
  run("INSERT INTO t_template (f_id, f_name, f_type, f_style, f_video_site_id, f_article_site_id, "
      "f_picture_site_id, f_adv_lib_id, f_create_admin_id, f_data, f_publish_status, f_status, "
      "f_created_at, f_updated_at, f_deleted_at) VALUES (?, '采集影院', 1, 'style1', ?, 0, 0, 0, "
      "1, ?, 2, 1, 1, 1, 0)",
      {kViewerTemplate, kViewerSite, design});
  run("INSERT INTO t_categ (f_id, f_module, f_name, f_cover, f_parent_id, f_order, f_status, "
      "f_site_id, f_position, f_created_at, f_updated_at, f_deleted_at) VALUES "
      "(41, 1, '电影', '', 0, 9, 1, ?, 3, 1, 1, 0)",
      {kViewerSite});
  const std::string two =
      R"([{"number":1,"name":"线路一","urls":[{"name":"第1集","url":"/hls/index.m3u8","order":1}]},)"
      R"({"number":2,"name":"线路二","urls":[{"name":"第1集","url":"/share/static/hls/index.m3u8","order":1}]}])";
  const std::string one =
      R"([{"number":1,"name":"线路一","urls":[{"name":"第1集","url":"/f2/index.m3u8","order":1}]}])";
  run("INSERT INTO t_video (f_id, f_name, f_categ_id, f_categ_name, f_introduction, "
      "f_cover_vertical, f_cover_horizontal, f_status, f_area, f_year, f_lang, f_actors, "
      "f_play_url, f_price, f_price_type, f_site_id, f_popularity, f_score, f_created_at, "
      "f_updated_at, f_deleted_at) VALUES "
      "(?, '疾风追击', 41, '电影', '', 'resource/images/bg.jpg', '', 1, '', '', '', '', ?, 0, 1, "
      "?, 900, 80, 300, 300, 0), "
      "(?, '孤城夜行', 41, '电影', '', 'resource/images/bg.jpg', '', 1, '', '', '', '', ?, 0, 1, "
      "?, 500, 70, 200, 200, 0), "
      "(?, '长街旧事', 41, '电影', '', 'resource/images/bg.jpg', '', 1, '', '', '', '', '', 0, 1, "
      "?, 100, 60, 100, 100, 0)",
      {kTwoLines, two, kViewerSite, kOneLine, one, kViewerSite, kNoLine, kViewerSite});
}

class H5ViewerTest : public StaticFolderTest {};

// A viewer on a phone: a line the site cannot play says so and offers the next line, which
// plays; the only line of a film says so with nothing to offer; 「猜你喜欢」 never lists the video
// being watched, also after following one of its suggestions; an address naming nothing is one
// friendly page with a way home, and ‹ on a page opened from a shared link stays on the site.
// The console marks the harvested paths in the video's play lines.
TEST_F(H5ViewerTest, ViewerIsToldAndNeverStranded) {
  if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) {
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string(ci) == "true") FAIL() << "no ffmpeg";
    GTEST_SKIP() << "no ffmpeg (./scripts/setup --with-servers)";
  }
  ASSERT_TRUE(H5MakeHls(dir_.File("share/static/hls")));
  ViewerSeed(dir_);
  RunCase("h5_viewer", {{"LR_H5_TEMPLATE", std::to_string(kViewerTemplate)},
                        {"LR_H5_TWO_LINES", std::to_string(kTwoLines)},
                        {"LR_H5_ONE_LINE", std::to_string(kOneLine)},
                        {"LR_H5_NO_LINE", std::to_string(kNoLine)}});
}

}  // namespace
}  // namespace lr::browser
