#include <gtest/gtest.h>

#include <string>

#include "tests/browser/browser_case.h"
#include "tests/e2e/harness/main_db.h"

namespace lr::browser {
namespace {

// A video site (1) with a category of three videos (one with a cover stored as a server path)
// and one video elsewhere, and an advertising library (4) with one carousel advertisement, for
// the editor's canvas to show real content.
void EditorSeedCatalogue(const e2e::Workdir& dir) {
  e2e::MainDbRows(dir,
                  "INSERT INTO t_site (f_id, f_site_name, f_type, f_status, f_introduction, "
                  "f_order, f_created_user_id, f_created_user_name, f_icon, f_icon_type, "
                  "f_created_at, f_updated_at, f_deleted_at) VALUES "
                  "(1, '主站', 1, 1, '', 1, 1, 'admin', '', 1, 1, 1, 0)");
  e2e::MainDbRows(dir,
                  "INSERT INTO t_advertising_library (f_id, f_name, f_icon_type, f_icon_url, "
                  "f_intro, f_order, f_status, f_create_user, f_create_id, "
                  "f_carousel_adv_duration, f_created_at, f_updated_at, f_deleted_at) VALUES "
                  "(4, '首页广告', 1, '', '', 1, 1, 'admin', 1, 5, 1, 1, 0)");
  e2e::MainDbRows(dir,
                  "INSERT INTO t_advertising (f_id, f_type, f_order, f_name, f_library_id, "
                  "f_image_type, f_image, f_world_style, f_show_position, f_show_time, "
                  "f_jump_addr, f_status, f_created_at, f_updated_at, f_deleted_at) VALUES "
                  "(701, 3, 1, '夏日特惠', 4, 1, '/resource/images/style1.png', '', '[1]', 5, '', "
                  "1, 1, 1, 0)");
  e2e::MainDbRows(dir,
                  "INSERT INTO t_categ (f_id, f_module, f_name, f_cover, f_parent_id, f_order, "
                  "f_status, f_site_id, f_position, f_created_at, f_updated_at, f_deleted_at) "
                  "VALUES (501, 1, '动作片', '', 0, 2, 1, 1, 3, 1, 1, 0), "
                  "(502, 1, '喜剧片', '', 0, 1, 1, 1, 3, 1, 1, 0)");
  const struct {
    int id, categ;
    const char* name;
    const char* cover;
  } videos[] = {{601, 501, "山海行动", ""},
                {602, 501, "雨夜追击", ""},
                {603, 501, "破晓时分", "resource/images/bg.jpg"},
                {604, 502, "喜剧人生", ""}};
  for (const auto& v : videos) {
    e2e::MainDbRows(
        dir,
        "INSERT INTO t_video (f_id, f_name, f_categ_id, f_cover_vertical, f_status, "
        "f_price_type, f_site_id, f_popularity, f_score, f_play_url, f_created_at, "
        "f_updated_at, f_deleted_at) VALUES (?, ?, ?, ?, 1, 1, 1, 10, 80, '[]', ?, ?, 0)",
        {v.id, std::string(v.name), v.categ, std::string(v.cover), 1000 + v.id, 1000 + v.id});
  }
}

// The uploads are stored under the static folder, which the server serves.
class EditorDesignTest : public UploadsFolderTest {};

// A template made in the console's form from the shipped style opens in the editor with the
// style's blocks; a logo is uploaded, a video grid bound to a category is added, two components
// change places, the design is saved and reads back the same after a reload, then published and
// read through the apps' template route; the console then only views it and opens it in the H5
// site.
TEST_F(EditorDesignTest, OperatorDesignsAndPublishesATemplate) {
  EditorSeedCatalogue(dir_);
  RunCase("editor_design", {{"LR_STYLE_DIR", dir_.File("share/file/template_style")}});
  e2e::SqlRows row = e2e::MainDbRows(
      dir_,
      "SELECT f_publish_status, f_video_site_id, f_adv_lib_id, f_data FROM t_template WHERE "
      "f_name = ?",
      {std::string("夏季首页")});
  ASSERT_EQ(row.size(), 1u);
  EXPECT_EQ(row[0][0], "2");
  EXPECT_EQ(row[0][1], "1");
  EXPECT_EQ(row[0][2], "4") << "the library chosen in the global settings";
  // Stored in the escaped form: no double quote without its backslash.
  const std::string& data = row[0][3];
  for (size_t i = 0; i < data.size(); ++i) {
    if (data[i] == '"') {
      ASSERT_TRUE(i > 0 && data[i - 1] == '\\') << "bare quote at " << i;
    }
  }
  EXPECT_NE(data.find(R"(\"type\":\"video_grid\",\"title\":\"动作精选\",\"source\":\"category\",)"
                      R"(\"category_id\":\"501\")"),
            std::string::npos)
      << data;
  // The logo the design names is the picture uploaded, in the folder of miscellaneous images.
  const std::string key = R"(\"logo\":\")";
  const size_t at = data.find(key);
  ASSERT_NE(at, std::string::npos) << data;
  const std::string logo =
      data.substr(at + key.size(), data.find('\\', at + key.size()) - at - key.size());
  EXPECT_EQ(logo.rfind("share/static/upload/images/misc/", 0), 0u) << logo;
  EXPECT_EQ(dir_.Read(logo).substr(1, 3), "PNG") << logo;
}

// A design that does not follow the schema is shown with its faults and stays as stored.
TEST_F(EditorDesignTest, DesignOutsideTheSchemaIsShownAndKept) {
  const std::string data =
      R"({\"pages\":[{\"kind\":\"mine\",\"components\":[{\"type\":\"profile\"}]}]})";
  RunCase("editor_broken_design", {{"LR_BROKEN_DATA", data}});
  EXPECT_EQ(e2e::MainDbText(dir_, "SELECT f_data FROM t_template WHERE f_name = ?",
                            {std::string("旧版模板")}),
            data);
}

}  // namespace
}  // namespace lr::browser
