#include "tests/browser/browser_case.h"
#include "tests/e2e/harness/token.h"

namespace lr::browser {
namespace {

class SignInTest : public BrowserTest {};

// Sign-in against the real server, the frame and its first page, a revoked token, sign-out.
TEST_F(SignInTest, OperatorSignsInUsesTheFrameAndSignsOut) {
  RunCase("sign_in");
}

// With one of the four counted settings stored, the first page names the other three and leads
// to each.
TEST_F(SignInTest, DashboardNamesTheMissingSettings) {
  auto res = server_->Post("/v1/system/img_domain_set/create",
                           R"({"movie_cover":"https://img.example.test"})",
                           {{"Content-Type", "application/json"}, e2e::Bearer(token_)});
  ASSERT_EQ(res.status, 200) << res.body;
  RunCase("dashboard_settings");
}

}  // namespace
}  // namespace lr::browser
