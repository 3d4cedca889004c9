/*
 * Checks that a SQL script run by BackupFromSql takes effect as a whole or not at all. Each test
 * starts from a fresh fixture, and the script tests write their text to a file and hand its path
 * to the restore. Snapshots taken before and after show that a failure changed nothing, while a
 * second handle on the same database shows what was really committed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/sqlite_backup/sqlite_backup.h"
#include "tests/unit/common/sqlite_backup/fixture_db.h"
#include "tests/unit/support/test_engines.h"

namespace lr::sqlite_backup {
namespace {

using namespace std::string_literals;

class RestoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failure here leaves db_ null; googletest then skips the test body, so no test dereferences
    // it.
    ASSERT_TRUE(engine_.ok());
    // One connection only: whatever the restore leaves on it, the next statement meets.
    db_ = engine_.Open(1, 1);
    lr::testing::CreateFixture(*db_);
  }
  std::string Script() const { return engine_.File("restore.sql"); }

  lr::testing::EngineDb engine_{db::Dialect::kSqlite};
  std::shared_ptr<db::Handle> db_;
};

TEST_F(RestoreTest, FailingStatementUndoesTheScriptAndLeavesNoTransactionOpen) {
  struct Case {
    const char* name;
    std::string script;
  };
  // Every script does some work before it fails, so there is something to undo. In the second, id
  // 1 is already in t_plain, and the insert breaks the primary key after t_other was dropped and
  // recreated. The s suffix keeps the text past a NUL, where a plain literal would be cut.
  const Case cases[] = {
      {"third statement fails",
       "BEGIN TRANSACTION;\nDELETE FROM t_plain;\nINSERT INTO t_nowhere VALUES(1);\n"
       "DROP TABLE t_other;\nCOMMIT;\n"},
      {"a statement fails on a constraint after schema changes",
       "BEGIN TRANSACTION;\nDROP TABLE IF EXISTS t_other;\nCREATE TABLE t_other (v INTEGER);\n"
       "INSERT INTO \"t_plain\" VALUES(1,'dup',NULL,NULL,NULL);\nCOMMIT;\n"},
      {"text that is no SQL after writes",
       "BEGIN TRANSACTION;\nUPDATE t_plain SET name = 'x';\nDELETE FROM t_seq;\nthis is not sql;\n"
       "COMMIT;\n"},
      // SQLite ends a text at a NUL byte: the statements after it would never run.
      {"a NUL byte between statements after writes",
       "BEGIN TRANSACTION;\nDELETE FROM t_plain;\n\0DELETE FROM t_other;\nCOMMIT;\n"s},
      {"a NUL byte after a statement's last word",
       "BEGIN TRANSACTION;\nDELETE FROM t_plain\0;\nCOMMIT;\n"s},
  };
  const std::vector<std::string> before = lr::testing::Snapshot(*db_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lr::testing::WriteFile(Script(), c.script);
    const auto opened = db_->pool().stats().opened_total;

    // An Error is true when it holds a failure, so this expects the restore to fail.
    EXPECT_TRUE(BackupFromSql(Ctx(), *db_, Script()));
    EXPECT_EQ(lr::testing::Snapshot(*db_), before);
    // The same connection serves on: it came back without a transaction.
    EXPECT_EQ(db_->pool().stats().opened_total, opened);
    EXPECT_EQ(db_->pool().stats().closed_total, 0);
  }

  // The next write commits and another connection sees it.
  auto r = db_->Exec(Ctx(), "INSERT INTO t_other VALUES (10)", {});
  ASSERT_TRUE(r.ok()) << r.error().message();
  // The count is 2: the fixture's 9 and the 10 just inserted. Were a transaction still open on the
  // first connection, the new row would be invisible here.
  auto other = engine_.Open();
  auto rs = other->Query(Ctx(), "SELECT count(*) FROM t_other", {});
  ASSERT_TRUE(rs.ok()) << rs.error().message();
  EXPECT_EQ(std::get<int64_t>(rs->rows[0][0]), 2);
}

// The script replaces the fixture's single 9 with 1 and 2; reading through another handle proves
// that its COMMIT took effect.
TEST_F(RestoreTest, WholeScriptCommitsOnItsConnection) {
  lr::testing::WriteFile(Script(),
                         "BEGIN TRANSACTION;\n-- a comment between statements\n"
                         "DELETE FROM t_other;\nINSERT INTO t_other VALUES(1);\n"
                         "INSERT INTO t_other VALUES(2);\nCOMMIT;\n");
  Error e = BackupFromSql(Ctx(), *db_, Script());
  ASSERT_FALSE(e) << e.message();
  auto other = engine_.Open();
  auto rs = other->Query(Ctx(), "SELECT group_concat(v) FROM t_other", {});
  ASSERT_TRUE(rs.ok()) << rs.error().message();
  EXPECT_EQ(std::get<std::string>(rs->rows[0][0]), "1,2");
}

// absent.sql is not written by the test, and the error has to carry its name.
TEST_F(RestoreTest, MissingFileRunsNothing) {
  const std::vector<std::string> before = lr::testing::Snapshot(*db_);
  Error e = BackupFromSql(Ctx(), *db_, engine_.File("absent.sql"));
  EXPECT_TRUE(e);
  EXPECT_NE(e.message().find("absent.sql"), std::string::npos) << e.message();
  EXPECT_EQ(lr::testing::Snapshot(*db_), before);
}

}  // namespace
}  // namespace lr::sqlite_backup
