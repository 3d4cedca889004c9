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
// the recycle bin only when the platform says it is not in use; and one template style.
class TemplateScreensTest : public BrowserTest {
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
  }

  lr::testing::FakePlatform platform_;
};

// A template created from a style, copied under a new name, deleted into the recycle bin with the
// platform's consent and recovered: both are in use with the style, and the editor opened at the
// template's address.
TEST_F(TemplateScreensTest, OperatorCreatesCopiesDeletesAndRecoversATemplate) {
  RunCase("template_recycle");
  EXPECT_EQ(e2e::MainDbText(dir_,
                            "SELECT group_concat(f_name || ':' || f_style || ':' || f_status, '|') "
                            "FROM (SELECT * FROM t_template WHERE f_deleted_at = 0 ORDER BY "
                            "f_name)"),
            "首页模板:style1:1|首页模板-副本:style1:1");
  EXPECT_EQ(platform_.http().Requests("POST", lr::testing::kContentCheckPath).size(), 1u);
}

}  // namespace
}  // namespace lr::browser
