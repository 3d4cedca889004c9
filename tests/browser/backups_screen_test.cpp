#include <gtest/gtest.h>

#include "tests/browser/browser_case.h"
#include "tests/e2e/harness/main_db.h"

namespace lr::browser {
namespace {

class BackupsScreenTest : public BrowserTest {};

// A backup made through the screen, its rows deleted, and the backup restored: the rows are back
// as they were.
TEST_F(BackupsScreenTest, OperatorBacksUpAndRestoresATable) {
  e2e::MainDbRows(dir_,
                  "INSERT INTO t_tag (f_id, f_name, f_module, f_site_id, f_created_at, "
                  "f_updated_at, f_deleted_at) VALUES (7700001, '热血', 1, 1, 1, 1, 0), "
                  "(7700002, '悬疑', 1, 1, 1, 1, 0)");
  RunCase("backups_restore");
  EXPECT_EQ(e2e::MainDbText(dir_,
                            "SELECT group_concat(f_name || ':' || f_deleted_at, '|') FROM (SELECT "
                            "f_name, f_deleted_at FROM t_tag ORDER BY f_id)"),
            "热血:0|悬疑:0");
}

}  // namespace
}  // namespace lr::browser
