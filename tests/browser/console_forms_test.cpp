#include <gtest/gtest.h>

#include <string>

#include "tests/browser/browser_case.h"
#include "tests/e2e/harness/main_db.h"

namespace lr::browser {
namespace {

// A server as it ships (no platform answers, so nothing that the platform must confirm can be
// deleted), with a folder for uploads and: a disabled empty site and an enabled one, an empty
// advertising library, a draft template, and in the disabled site a video category with two
// sub-categories and one holding a video.
class ConsoleFormsTest : public UploadsFolderTest {
 protected:
  void Seed() {
    auto run = [&](const std::string& sql) { e2e::MainDbRows(dir_, sql); };
    run("INSERT INTO t_site (f_id, f_site_name, f_type, f_status, f_introduction, f_order, "
        "f_created_user_id, f_created_user_name, f_icon, f_icon_type, f_created_at, f_updated_at, "
        "f_deleted_at) VALUES (11, '空站点', 1, 2, '', 1, 1, 'admin', '', 1, 1, 1, 0), "
        "(12, '主站', 1, 1, '', 2, 1, 'admin', '', 1, 1, 1, 0)");
    run("INSERT INTO t_advertising_library (f_id, f_name, f_icon_type, f_icon_url, f_intro, "
        "f_order, f_status, f_create_user, f_create_id, f_carousel_adv_duration, f_created_at, "
        "f_updated_at, f_deleted_at) VALUES (21, '默认广告库', 1, '', '', 1, 1, 'admin', 1, 5, 1, "
        "1, 0)");
    run("INSERT INTO t_template (f_id, f_name, f_type, f_style, f_video_site_id, "
        "f_article_site_id, f_picture_site_id, f_adv_lib_id, f_create_admin_id, f_data, "
        "f_publish_status, f_status, f_created_at, f_updated_at, f_deleted_at) VALUES (31, "
        "'草稿模板', 1, 'style1', 0, 0, 0, 0, 1, '', 1, 1, 1, 1, 0)");
    run("INSERT INTO t_categ (f_id, f_module, f_name, f_cover, f_parent_id, f_order, f_status, "
        "f_site_id, f_position, f_created_at, f_updated_at, f_deleted_at) VALUES "
        "(41, 1, '电影', '', 0, 1, 1, 11, 3, 1, 1, 0), (45, 1, '动作片', '', 41, 1, 1, 11, 3, 1, "
        "1, 0), (46, 1, '喜剧片', '', 41, 2, 1, 11, 3, 1, 1, 0), (48, 1, '纪录片', '', 0, 2, 1, "
        "11, 3, 1, 1, 0)");
    run("INSERT INTO t_video (f_id, f_name, f_categ_id, f_categ_name, f_status, f_price_type, "
        "f_site_id, f_play_url, f_created_at, f_updated_at, f_deleted_at) VALUES (51, '深海', 48, "
        "'纪录片', 2, 1, 11, '[]', 1, 1, 0)");
  }

  std::string Live(const std::string& table, const std::string& ids) {
    return e2e::MainDbText(dir_, "SELECT count(*) FROM " + table + " WHERE f_id IN (" + ids +
                                     ") AND f_deleted_at = 0");
  }
};

// Each delete's question says what the server will do; a delete the platform must confirm says
// why it cannot happen without the platform link and leads to the base settings; an enabled site
// is not offered; a category goes with its sub-categories, and a refusal is the server's own text.
TEST_F(ConsoleFormsTest, DeletesSayWhatTheServerDoes) {
  Seed();
  RunCase("console_deletes");
  EXPECT_EQ(Live("t_site", "11, 12"), "2");
  EXPECT_EQ(Live("t_advertising_library", "21"), "1");
  EXPECT_EQ(Live("t_template", "31"), "1");
  EXPECT_EQ(Live("t_categ", "41, 45, 46"), "0") << "the category went with its sub-categories";
  EXPECT_EQ(Live("t_categ", "48"), "1") << "the category holding a video stays";
}

// The advertising forms upload their pictures and start enabled; the five-tab video form keeps
// its work against Esc and a click outside, brings a failing tab forward and picks dates.
TEST_F(ConsoleFormsTest, FormsUploadAndKeepWork) {
  Seed();
  RunCase("console_forms", {{"LR_WORKDIR", dir_.path()}});
  e2e::SqlRows lib = e2e::MainDbRows(
      dir_, "SELECT f_icon_type, f_icon_url, f_status FROM t_advertising_library WHERE f_name = ?",
      {std::string("新品推荐")});
  ASSERT_EQ(lib.size(), 1u);
  EXPECT_EQ(lib[0][0], "1");
  EXPECT_NE(lib[0][1].find("upload/images/"), std::string::npos) << lib[0][1];
  EXPECT_EQ(lib[0][2], "1");
  e2e::SqlRows ad = e2e::MainDbRows(
      dir_, "SELECT f_image_type, f_image, f_status, f_type FROM t_advertising WHERE f_name = ?",
      {std::string("开屏海报")});
  ASSERT_EQ(ad.size(), 1u);
  EXPECT_EQ(ad[0][0], "1");
  EXPECT_NE(ad[0][1].find("upload/images/"), std::string::npos) << ad[0][1];
  EXPECT_EQ(ad[0][2], "1") << "enabled, as the form started";
  EXPECT_EQ(ad[0][3], "1") << "a start advertisement";
}

// A reload, Back or a menu entry ask before a changed form goes, as Esc does; nothing is saved
// by it, and a setting saved on the way is stored.
TEST_F(ConsoleFormsTest, ReloadAndBackAskBeforeAFormGoes) {
  Seed();
  RunCase("console_keeps_work");
  EXPECT_EQ(e2e::MainDbText(dir_, "SELECT count(*) FROM t_video WHERE f_name = '远山'"), "0");
}

// The upload limit reads in a readable unit beside its KB; a heavy picture is taken with a warning.
TEST_F(ConsoleFormsTest, LimitsReadAndHeavyPicturesWarn) {
  Seed();
  RunCase("console_limits", {{"LR_WORKDIR", dir_.path()}});
}

// Small helps of the forms; the types typed with a full-width comma are stored as three.
TEST_F(ConsoleFormsTest, SmallThingsReadAsMeant) {
  Seed();
  e2e::MainDbRows(dir_,
                  "INSERT INTO t_tag (f_id, f_name, f_module, f_site_id, f_created_at, "
                  "f_updated_at, f_deleted_at) VALUES (4294967290, '长编号', 1, 11, 1, 1, 0)");
  RunCase("console_small_things", {{"LR_STYLE_DIR", dir_.File("share/file/template_style")}});
  EXPECT_EQ(e2e::MainDbText(dir_,
                            "SELECT group_concat(f_name, '/') FROM (SELECT f_name FROM "
                            "t_types WHERE f_site_id = 11 ORDER BY f_name)"),
            "喜剧/爱情/科幻");
}

// Every screen of the menu and the first video edit after a load, without a page or console error.
TEST_F(ConsoleFormsTest, EveryScreenOpensWithoutAnError) {
  Seed();
  RunCase("console_tour");
}

// An enabled site with three videos and, added after it and so listed first, a disabled empty one.
class SiteChoiceTest : public BrowserTest {};

TEST_F(SiteChoiceTest, NewBrowserStartsOnTheEnabledSite) {
  auto run = [&](const std::string& sql) { e2e::MainDbRows(dir_, sql); };
  run("INSERT INTO t_site (f_id, f_site_name, f_type, f_status, f_introduction, f_order, "
      "f_created_user_id, f_created_user_name, f_icon, f_icon_type, f_created_at, f_updated_at, "
      "f_deleted_at) VALUES (61, '主站', 1, 1, '', 1, 1, 'admin', '', 1, 1, 1, 0), "
      "(62, '临时站', 1, 2, '', 2, 1, 'admin', '', 1, 2, 2, 0)");
  run("INSERT INTO t_video (f_id, f_name, f_categ_id, f_categ_name, f_status, f_price_type, "
      "f_site_id, f_play_url, f_created_at, f_updated_at, f_deleted_at) VALUES (71, '远山', 0, "
      "'', 1, 1, 61, '[]', 1, 1, 0), (72, '近水', 0, '', 1, 1, 61, '[]', 1, 1, 0), (73, '长河', "
      "0, '', 1, 1, 61, '[]', 1, 1, 0)");
  RunCase("console_site_choice");
}

}  // namespace
}  // namespace lr::browser
