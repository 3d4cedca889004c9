#include <gtest/gtest.h>

#include "tests/browser/browser_case.h"
#include "tests/e2e/harness/main_db.h"

namespace lr::browser {
namespace {

class AdvertisingScreensTest : public BrowserTest {};

// Advertisements enabled through the screen stop at the kind's limit: the first is enabled, the
// refused one stays disabled.
TEST_F(AdvertisingScreensTest, OperatorEnablesUpToTheKindsLimit) {
  RunCase("advertising_limit");
  EXPECT_EQ(e2e::MainDbText(dir_,
                            "SELECT group_concat(f_name || ':' || f_status, '|') FROM (SELECT "
                            "f_name, f_status FROM t_advertising WHERE f_type = 5 AND "
                            "f_deleted_at = 0 ORDER BY f_name)"),
            "底部一:1|底部二:2");
  EXPECT_EQ(e2e::MainDbText(dir_,
                            "SELECT count(*) FROM t_advertising_library WHERE f_name = "
                            "'首页广告库' AND f_deleted_at = 0"),
            "1");
}

}  // namespace
}  // namespace lr::browser
