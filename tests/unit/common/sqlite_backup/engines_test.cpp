// The dump reads SQLite's own catalogue: on the other engines it fails before writing anything,
// and a restore is refused without touching the database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/sqlite_backup/sqlite_backup.h"
#include "tests/unit/common/sqlite_backup/fixture_db.h"
#include "tests/unit/support/test_engines.h"

namespace lr::sqlite_backup {
namespace {

// Runs each test once per engine, on a table with a single row. The row count afterwards shows
// whether the database was touched and whether the handle still works.
class BackupEnginesTest : public lr::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function, so it has to be
    // checked before the engine is used.
    if (IsSkipped() || HasFatalFailure()) return;
    db_ = engine().Open();
    auto r = db_->Exec(Ctx(), "CREATE TABLE t_tag (f_id BIGINT PRIMARY KEY, f_name TEXT)", {});
    ASSERT_TRUE(r.ok()) << r.error().message();
    r = db_->Exec(Ctx(), "INSERT INTO t_tag VALUES (1, 'a')", {});
    ASSERT_TRUE(r.ok()) << r.error().message();
  }
  int64_t Tags() {
    auto rs = db_->Query(Ctx(), "SELECT count(*) FROM t_tag", {});
    EXPECT_TRUE(rs.ok()) << rs.error().message();
    // ASSERT macros need a void function, so a failed query is recorded and returned as -1, which
    // no real count can equal.
    return rs.ok() ? std::get<int64_t>(rs->rows[0][0]) : -1;
  }

  std::shared_ptr<db::Handle> db_;
};

TEST_P(BackupEnginesTest, DumpWorksOnSqliteOnlyAndNeverHalfWritesTheFile) {
  const std::string out = engine().File("dump.sql");
  // Existing content makes a premature open visible: on an engine that cannot dump, the file must
  // still hold exactly this text.
  lr::testing::WriteFile(out, "earlier content\n");
  const std::vector<std::string> tables = {"t_tag"};
  const Option options[] = {WithIndex(true), WithDropIfExists(true)};
  ::testing::internal::CaptureStdout();
  Error e = DumpTables(Ctx(), *db_, tables, out, options);
  (void)::testing::internal::GetCapturedStdout();
  if (dialect() == db::Dialect::kSqlite) {
    ASSERT_FALSE(e) << e.message();
    EXPECT_NE(lr::testing::ReadFile(out).find("INSERT INTO \"t_tag\" VALUES(1,'a');\n"),
              std::string::npos);
  } else {
    EXPECT_TRUE(e);
    EXPECT_EQ(lr::testing::ReadFile(out), "earlier content\n");
  }
  // Either way the handle serves on.
  EXPECT_EQ(Tags(), 1);
}

TEST_P(BackupEnginesTest, RestoreRunsOnSqliteOnly) {
  const std::string script = engine().File("restore.sql");
  // The script would empty the table, so a count of 1 afterwards proves that a refused restore ran
  // none of it.
  lr::testing::WriteFile(script, "BEGIN TRANSACTION;\nDELETE FROM t_tag;\nCOMMIT;\n");
  Error e = BackupFromSql(Ctx(), *db_, script);
  if (dialect() == db::Dialect::kSqlite) {
    ASSERT_FALSE(e) << e.message();
    EXPECT_EQ(Tags(), 0);
  } else {
    EXPECT_TRUE(e);
    EXPECT_EQ(Tags(), 1);
  }
}

LR_ENGINE_SUITE(BackupEnginesTest);

}  // namespace
}  // namespace lr::sqlite_backup
