#include "tests/browser/browser_case.h"

namespace lr::browser {
namespace {

class SignInTest : public BrowserTest {};

// Sign-in against the real server, the frame and its first page, a revoked token, sign-out.
TEST_F(SignInTest, OperatorSignsInUsesTheFrameAndSignsOut) {
  RunCase("sign_in");
}

}  // namespace
}  // namespace lr::browser
