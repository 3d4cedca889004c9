#include <gtest/gtest.h>

#include <string>

#include "tests/browser/browser_case.h"
#include "tests/browser/seed_films.h"
#include "tests/e2e/harness/main_db.h"
#include "tests/support/fake_seed_site/fake_seed_site.h"

namespace lr::browser {
namespace {

using lr::testing::FakeSeedSite;

// A fresh install (no rows but the super admin; the folders its setup makes, the style is put
// there by the case) and a seed site on loopback with two action films and one series.
class OperatorsFirstHourTest : public UploadsFolderTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    OfferActionFilmsAndASeries(seed_);
  }

  FakeSeedSite seed_;
};

// Everything made through the console's forms: a site, a category, a video with a cover and two
// lines, a harvest, a template from the style edited and published in the editor; then the H5
// home on a phone shows the style's blocks with those videos. The test reads back what the
// screens wrote.
TEST_F(OperatorsFirstHourTest, FromAFreshInstallToThePhone) {
  ASSERT_EQ(e2e::MainDbText(dir_, "SELECT count(*) FROM t_site"), "0") << "a fresh install";
  RunCase("first_hour", {{"LR_SEED_ADDR", seed_.Address()},
                         {"LR_WORKDIR", dir_.path()},
                         {"LR_STYLE_DIR", dir_.File("share/file/template_style")}});
  if (HasFatalFailure()) return;
  const std::string site =
      e2e::MainDbText(dir_, "SELECT f_id FROM t_site WHERE f_site_name = '主站'");
  ASSERT_FALSE(site.empty());
  EXPECT_EQ(e2e::MainDbText(dir_,
                            "SELECT group_concat(f_name, '|') FROM (SELECT v.f_name FROM t_video v "
                            "JOIN t_categ c ON c.f_id = v.f_categ_id WHERE c.f_name = '动作片' AND "
                            "v.f_site_id = ? AND v.f_deleted_at = 0 ORDER BY v.f_name)",
                            {std::stoll(site)}),
            "孤城夜行|星际远航|疾风追击");
  EXPECT_NE(e2e::MainDbText(dir_, "SELECT f_cover_vertical FROM t_video WHERE f_name = '星际远航'")
                .find("upload/images/video/"),
            std::string::npos)
      << "the uploaded cover";
  e2e::SqlRows tpl = e2e::MainDbRows(
      dir_,
      "SELECT f_publish_status, f_style, f_video_site_id, f_data FROM t_template WHERE f_name = ?",
      {std::string("我的首页")});
  ASSERT_EQ(tpl.size(), 1u);
  EXPECT_EQ(tpl[0][0], "2");
  EXPECT_EQ(tpl[0][1], "style1");
  EXPECT_EQ(tpl[0][2], site);
  // The style's blocks, with the title changed in the editor.
  EXPECT_NE(
      tpl[0][3].find(R"(\"id\":\"home-latest\",\"type\":\"video_grid\",\"title\":\"本周新片\")"),
      std::string::npos)
      << tpl[0][3];
  EXPECT_NE(tpl[0][3].find(R"(\"id\":\"home-hot\")"), std::string::npos);
}

}  // namespace
}  // namespace lr::browser
