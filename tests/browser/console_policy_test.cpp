#include "tests/browser/browser_case.h"

namespace lr::browser {
namespace {

class ConsolePolicyTest : public BrowserTest {};

// Signed in, the console's screens, a document page and the editor run under their policy
// without a script it refuses.
TEST_F(ConsolePolicyTest, ScreensNeedNoScriptThePolicyRefuses) {
  RunCase("console_own_scripts");
}

}  // namespace
}  // namespace lr::browser
