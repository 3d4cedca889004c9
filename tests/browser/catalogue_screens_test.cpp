#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "internal/util/xlsx/writer.h"
#include "tests/browser/browser_case.h"
#include "tests/e2e/harness/main_db.h"
#include "tests/support/fake_platform/fake_platform.h"

namespace lr::browser {
namespace {

using lr::testing::FakePlatform;

// The catalogue screens against a server whose platform reports every site in use, so a site's
// delete is refused by the content check.
class CatalogueScreensTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    platform_.http().On("POST", lr::testing::kContentCheckPath,
                        lr::testing::Reply(200, R"({"use":true})"));
    e2e::ServerConfig cfg;
    cfg.srv_configure = platform_.SrvConfigure({platform_.Address()});
    server_.reset();
    server_ = std::make_unique<e2e::ServerProcess>(e2e::ServerProcess::Start(dir_, cfg));
  }

  // A workbook file in the test's folder; its path.
  std::string CatalogueWorkbook(const std::string& name,
                                const std::vector<std::vector<std::string>>& rows) {
    auto bytes = xlsx::WriteWorkbook("Sheet1", rows);
    EXPECT_TRUE(bytes.ok());
    const std::string path = dir_.path() + "/" + name;
    std::ofstream(path, std::ios::binary) << (bytes.ok() ? *bytes : std::string());
    return path;
  }

  std::string CatalogueText(const std::string& sql, const std::vector<e2e::SqlArg>& args = {}) {
    return e2e::MainDbText(dir_, sql, args);
  }

  FakePlatform platform_;
};

// Sites added, moved, disabled and refused deletion; tags added, imported from a workbook and
// deleted, all reaching the database.
TEST_F(CatalogueScreensTest, OperatorRunsSitesAndTags) {
  const std::string good = CatalogueWorkbook(
      "tags.xlsx", {{"序号", "模块", "标签名称"}, {"1", "影片", "动作"}, {"2", " 图集 ", "风景"}});
  const std::string bad = CatalogueWorkbook(
      "bad.xlsx", {{"序号", "模块", "标签名称"}, {"1", "影片", "悬疑"}, {"2", "音乐", "摇滚"}});
  RunCase("catalogue_sites_tags", {{"LR_GOOD_SHEET", good}, {"LR_BAD_SHEET", bad}});

  EXPECT_EQ(CatalogueText("SELECT f_status FROM t_site WHERE f_site_name = '华东站' AND "
                          "f_deleted_at = 0"),
            "2");
  EXPECT_EQ(CatalogueText("SELECT f_introduction FROM t_site WHERE f_site_name = '华南站'"),
            "华南站的介绍");
  EXPECT_EQ(CatalogueText("SELECT group_concat(f_site_name, ',') FROM (SELECT f_site_name FROM "
                          "t_site WHERE f_deleted_at = 0 ORDER BY f_order DESC)"),
            "华东站,华南站");
  EXPECT_EQ(platform_.http().Requests("POST", lr::testing::kContentCheckPath).size(), 1u);
  const std::string site = CatalogueText("SELECT f_id FROM t_site WHERE f_site_name = '华南站'");
  EXPECT_EQ(CatalogueText("SELECT group_concat(f_name || ':' || f_module, ',') FROM t_tag WHERE "
                          "f_site_id = ? AND f_deleted_at = 0",
                          {std::stoll(site)}),
            "风景:2");
  EXPECT_EQ(CatalogueText("SELECT count(*) FROM t_tag WHERE f_name IN ('悬疑', '摇滚')"), "0")
      << "a refused import adds nothing";
}

}  // namespace
}  // namespace lr::browser
