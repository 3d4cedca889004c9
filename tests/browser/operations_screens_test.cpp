#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/browser/browser_case.h"
#include "tests/e2e/harness/main_db.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/support/fake_platform/fake_platform.h"

namespace lr::browser {
namespace {

// The server restarted with the fake platform as its config gateway, since a template leaves for
// the recycle bin only when the platform says it is not in use; one template style; two tags.
class OperationsScreensTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(server_->Stop(), std::optional<int>(0));
    std::string yaml = e2e::RenderConfig({});
    yaml.replace(0, yaml.find('\n'),
                 "srv_configure: \"" + platform_.SrvConfigure({platform_.Address()}) + "\"");
    dir_.Write("configs/config.yaml", yaml);
    dir_.Write("share/file/template_style/style1.json", "{}");
    server_ = std::make_unique<e2e::ServerProcess>(
        dir_, std::vector<std::string>{"-conf", "./configs/config.yaml"});
    ASSERT_TRUE(server_->WaitListening()) << server_->Stderr();
    ASSERT_TRUE(platform_.http().WaitForRequests("POST", lr::testing::kDomainPath, 1));
    e2e::MainDbRows(dir_,
                    "INSERT INTO t_tag (f_id, f_name, f_module, f_site_id, f_created_at, "
                    "f_updated_at, f_deleted_at) VALUES (7700001, '热血', 1, 1, 1, 1, 0), "
                    "(7700002, '悬疑', 1, 1, 1, 1, 0)");
  }

  lr::testing::FakePlatform platform_;
};

// One browser for the operations screens (cases/operations_screens.mjs):
// - advertisements enabled through the screen stop at the kind's limit: the first is enabled, the
//   refused one stays disabled;
// - a template created from a style, copied under a new name, deleted into the recycle bin with
//   the platform's consent and recovered: both are in use with the style;
// - a backup made, its rows deleted, the backup restored: the rows are back as they were.
TEST_F(OperationsScreensTest, OperatorWorksAdvertisingTemplatesAndBackups) {
  RunCase("operations_screens");
  EXPECT_EQ(e2e::MainDbText(dir_,
                            "SELECT group_concat(f_name || ':' || f_status, '|') FROM (SELECT "
                            "f_name, f_status FROM t_advertising WHERE f_type = 5 AND "
                            "f_deleted_at = 0 ORDER BY f_name)"),
            "底部一:1|底部二:2");
  EXPECT_EQ(e2e::MainDbText(dir_,
                            "SELECT group_concat(f_name || ':' || f_style || ':' || f_status, '|') "
                            "FROM (SELECT * FROM t_template WHERE f_deleted_at = 0 ORDER BY "
                            "f_name)"),
            "首页模板:style1:1|首页模板-副本:style1:1");
  EXPECT_EQ(platform_.http().Requests("POST", lr::testing::kContentCheckPath).size(), 1u);
  EXPECT_EQ(e2e::MainDbText(dir_,
                            "SELECT group_concat(f_name || ':' || f_deleted_at, '|') FROM (SELECT "
                            "f_name, f_deleted_at FROM t_tag ORDER BY f_id)"),
            "热血:0|悬疑:0");
}

}  // namespace
}  // namespace lr::browser
