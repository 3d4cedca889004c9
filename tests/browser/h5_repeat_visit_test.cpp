#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/browser/browser_case.h"
#include "tests/e2e/harness/main_db.h"

namespace lr::browser {
namespace {

constexpr int64_t kSite = 11, kTemplate = 31;
constexpr char kCover[] = "share/static/upload/images/2026/cover.png";

class H5RepeatVisitTest : public UploadsFolderTest {};

// A viewer comes back to the H5 home: the page, its scripts, styles, icon and settings file and
// the uploaded cover all come from the browser's cache or a 304, and only the API's replies travel.
TEST_F(H5RepeatVisitTest, RepeatVisitMovesOnlyTheApiReplies) {
  // A picture as an upload would leave it, from the server's own image set.
  e2e::HttpResponse png = server_->Get("/resource/images/style1.png");
  ASSERT_EQ(png.status, 200);
  std::filesystem::create_directories(std::filesystem::path(dir_.File(kCover)).parent_path());
  dir_.Write(kCover, png.body);
  auto run = [&](const std::string& sql, const std::vector<e2e::SqlArg>& args) {
    e2e::MainDbRows(dir_, sql, args);
  };
  // A published template without a home design of its own: the site shows its default home.
  run("INSERT INTO t_template (f_id, f_name, f_type, f_style, f_video_site_id, f_article_site_id, "
      "f_picture_site_id, f_adv_lib_id, f_create_admin_id, f_data, f_publish_status, f_status, "
      "f_created_at, f_updated_at, f_deleted_at) VALUES (?, '回访', 1, 'style1', ?, ?, ?, 0, 1, "
      "'{}', 2, 1, 1, 1, 0)",
      {kTemplate, kSite, kSite, kSite});
  run("INSERT INTO t_categ (f_id, f_module, f_name, f_cover, f_parent_id, f_order, f_status, "
      "f_site_id, f_position, f_created_at, f_updated_at, f_deleted_at) VALUES "
      "(41, 1, '电影', '', 0, 9, 1, ?, 3, 1, 1, 0)",
      {kSite});
  run("INSERT INTO t_video (f_id, f_name, f_categ_id, f_categ_name, f_introduction, "
      "f_cover_vertical, f_cover_horizontal, f_status, f_area, f_year, f_lang, f_actors, "
      "f_play_url, f_price, f_price_type, f_site_id, f_popularity, f_score, f_created_at, "
      "f_updated_at, f_deleted_at) VALUES (51, '星际远航', 41, '电影', '', ?, '', 1, '中国', "
      "'2024', '', '', '[]', 0, 1, ?, 500, 83, 200, 200, 0)",
      {std::string(kCover), kSite});
  RunCase("h5_repeat_visit", {{"LR_H5_TEMPLATE", std::to_string(kTemplate)}});
}

}  // namespace
}  // namespace lr::browser
