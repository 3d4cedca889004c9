/*
 * Dumps a small SQLite database to an SQL script and checks the script, what is printed on the
 * way, and what a restore from it brings back. The fixture opens a new database for each test and
 * fills it with CreateFixture; DumpTables then writes the file that BackupFromSql reads. Expected
 * scripts are compared byte for byte, so statement order and value formatting are part of what is
 * tested. The final test lets a second connection write in the middle of a dump.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/db/statement_log.h"
#include "common/sqlite_backup/sqlite_backup.h"
#include "tests/unit/common/sqlite_backup/fixture_db.h"
#include "tests/unit/support/test_engines.h"

namespace lr::sqlite_backup {
namespace {

using lr::testing::CreateFixture;
using lr::testing::FixtureRequest;
using lr::testing::ReadFile;

// Order carries no meaning between different options; only a repeated option overrides the earlier
// one.
const Option kBackupOptions[] = {WithIndex(true), WithDropIfExists(true)};

class DumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine_.ok());
    db_ = engine_.Open();
    CreateFixture(*db_);
  }
  std::string Out() const { return engine_.File("dump.sql"); }

  lr::testing::EngineDb engine_{db::Dialect::kSqlite};
  std::shared_ptr<db::Handle> db_;
};

TEST_F(DumpTest, FixtureGivesTheGoldenScriptAndPrintsTheIndexQuery) {
  ::testing::internal::CaptureStdout();
  Error e = DumpTables(Ctx(), *db_, FixtureRequest(), Out(), kBackupOptions);
  const std::string printed = ::testing::internal::GetCapturedStdout();
  ASSERT_FALSE(e) << e.message();

  const std::string script = ReadFile(Out());
  // With the variable set, the golden file is overwritten first, so the comparison below then
  // checks the script against itself and proves nothing about a change.
  if (std::getenv("LR_WRITE_GOLDEN") != nullptr) lr::testing::WriteFile(LR_BACKUP_GOLDEN, script);
  EXPECT_EQ(script, ReadFile(LR_BACKUP_GOLDEN));

  // The table names are bound as parameters, so the printed query shows nine placeholders instead
  // of the names.
  EXPECT_EQ(printed,
            "SELECT \"name\", \"tbl_name\", \"type\", \"sql\" FROM \"sqlite_master\" WHERE \"sql\" "
            "NOT NULL AND \"type\" == 'index' AND \"tbl_name\" IN (?,?,?,?,?,?,?,?,?);\n");

  struct stat st {};
  ASSERT_EQ(::stat(Out().c_str(), &st), 0);
  // The mask drops the file type bits; what remains must be read and write for the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DumpTest, ScriptRestoresTheDumpedTablesAndLeavesOthersAlone) {
  // Taken before the damage, so that the final comparison covers lost rows, changed values, a
  // missing index, a dropped table and an added row at once.
  const std::vector<std::string> before = lr::testing::Snapshot(*db_);
  ASSERT_FALSE(DumpTables(Ctx(), *db_, FixtureRequest(), Out(), kBackupOptions));

  lr::testing::ExecAll(*db_, {
                                 "DELETE FROM t_plain WHERE id = 1",
                                 "UPDATE t_plain SET note = 'changed'",
                                 "INSERT INTO t_seq (v) VALUES ('later')",
                                 "DROP INDEX i_plain_name",
                                 "DROP TABLE \"we\"\"ird\"",
                                 "INSERT INTO t_empty VALUES (5)",
                                 "DELETE FROM \"order\"",
                             });
  auto left = db_->Query(Ctx(), "SELECT count(*) FROM t_plain", {});
  ASSERT_TRUE(left.ok());
  // One of the two rows must be gone before the restore; otherwise an unchanged database would
  // pass the final comparison.
  ASSERT_EQ(std::get<int64_t>(left->rows[0][0]), 1);

  Error e = BackupFromSql(Ctx(), *db_, Out());
  ASSERT_FALSE(e) << e.message();
  EXPECT_EQ(lr::testing::Snapshot(*db_), before);
}

// Each case dumps the fixture with its own names and options.
TEST_F(DumpTest, ScriptFollowsTheNamesAndOptions) {
  struct Case {
    const char* name;
    std::vector<std::string> tables;
    std::vector<Option> options;
    std::string script;
    bool prints;  // the index query on standard output
  };
  // The script does not follow the order of the request: t_empty is asked for first but comes out
  // after t_plain. Quotes inside text are doubled, blobs become hex literals and -3.0 keeps its
  // decimal so that it stays a real. The index behind UNIQUE has no SQL text in the catalogue, so
  // the NOT NULL filter leaves it out.
  const Case cases[] = {
      {"only names that are no table",
       {"t_missing", "v_none"},
       {WithIndex(true), WithDropIfExists(true)},
       "BEGIN TRANSACTION;\nCOMMIT;\n",
       true},
      {"no options: no drops, no indexes",
       {"t_empty", "t_plain"},
       {},
       "BEGIN TRANSACTION;\n"
       "CREATE TABLE t_plain (\n  id INTEGER PRIMARY KEY,\n  name TEXT NOT NULL,\n  note TEXT,\n"
       "  data BLOB,\n  score REAL\n);\n"
       "INSERT INTO \"t_plain\" VALUES(1,'O''Brien',NULL,X'00FF10',1.5);\n"
       "INSERT INTO \"t_plain\" VALUES(2,'plain','it''s ''quoted''',NULL,-3.0);\n"
       "CREATE TABLE t_empty (x INTEGER UNIQUE);\n"
       "COMMIT;\n",
       false},
      {"empty table with drops: the constraint's own index has no line",
       {"t_empty"},
       {WithDropIfExists(true), WithIndex(true)},
       "BEGIN TRANSACTION;\nDROP TABLE IF EXISTS t_empty;\nCREATE TABLE t_empty (x INTEGER "
       "UNIQUE);\n"
       "COMMIT;\n",
       true},
      {"sqlite_sequence: its rows after a delete, never dropped or created",
       {"sqlite_sequence"},
       {WithDropIfExists(true)},
       "BEGIN TRANSACTION;\nDELETE FROM \"sqlite_sequence\";\n"
       "INSERT INTO \"sqlite_sequence\" VALUES('t_seq',3);\nCOMMIT;\n",
       false},
      {"later options win",
       {"order"},
       {WithDropIfExists(true), WithDropIfExists(false)},
       "BEGIN TRANSACTION;\nCREATE TABLE \"order\" (v INTEGER);\n"
       "INSERT INTO \"order\" VALUES(1);\nCOMMIT;\n",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::testing::internal::CaptureStdout();
    // The cases share one output path, so each dump must fully replace the script of the case
    // before.
    Error e = DumpTables(Ctx(), *db_, c.tables, Out(), c.options);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    ASSERT_FALSE(e) << e.message();
    EXPECT_EQ(ReadFile(Out()), c.script);
    // Only whether something was printed is compared here; the wording is covered by the golden
    // test.
    EXPECT_EQ(!printed.empty(), c.prints) << printed;
  }
}

TEST_F(DumpTest, StatisticsComeBackThroughAnalyzeWithoutDropOrCreate) {
  // Creates sqlite_stat1, which does not exist until statistics have been gathered.
  lr::testing::ExecAll(*db_, {"ANALYZE"});
  const std::vector<std::string> tables = {"sqlite_stat1"};
  const Option drops[] = {WithDropIfExists(true)};
  ASSERT_FALSE(DumpTables(Ctx(), *db_, tables, Out(), drops));
  const std::string script = ReadFile(Out());
  // SQLite refuses CREATE TABLE for names beginning with sqlite_, so the script runs ANALYZE to
  // have the table there before filling it. Searching backwards from position 0 tests for a
  // prefix.
  EXPECT_EQ(script.rfind("BEGIN TRANSACTION;\nANALYZE \"sqlite_master\";\n"
                         "INSERT INTO \"sqlite_stat1\" VALUES('",
                         0),
            0u)
      << script;
  EXPECT_EQ(script.find("DROP"), std::string::npos) << script;
  Error e = BackupFromSql(Ctx(), *db_, Out());
  EXPECT_FALSE(e) << e.message();
}

TEST_F(DumpTest, ScriptIsOneSnapshotOfTheDatabase) {
  // A writer commits a row to t_seq right after the dump has read t_plain's rows; the script
  // must not hold it, as t_plain was read before it existed.
  auto writer = engine_.Open();
  bool wrote = false;
  db::StatementLog::Options log;
  log.level = db::StatementLog::Level::kInfo;
  log.sink = [&](std::string_view line) {
    // The flag limits this to the first matching statement. The writer is a separate handle
    // without this log, so its own insert does not come back into the sink.
    if (!wrote && line.find("FROM \"t_plain\"") != std::string_view::npos) {
      wrote = true;
      auto r = writer->Exec(Ctx(), "INSERT INTO t_seq (v) VALUES ('concurrent')", {});
      EXPECT_TRUE(r.ok()) << r.error().message();
    }
  };
  auto logged = db::Handle::Open(engine_.Options(), std::make_shared<db::StatementLog>(log));

  const std::vector<std::string> tables = {"t_plain", "t_seq"};
  ASSERT_FALSE(DumpTables(Ctx(), *logged, tables, Out()));
  // Without this check the test would also pass if the statement were never seen and no row were
  // written.
  ASSERT_TRUE(wrote);
  EXPECT_EQ(ReadFile(Out()).find("concurrent"), std::string::npos);
  // Confirms that the row was really committed, so its absence from the script is due to the
  // snapshot and not to a failed insert.
  auto rs = db_->Query(Ctx(), "SELECT count(*) FROM t_seq WHERE v = 'concurrent'", {});
  ASSERT_TRUE(rs.ok());
  EXPECT_EQ(std::get<int64_t>(rs->rows[0][0]), 1);
}

}  // namespace
}  // namespace lr::sqlite_backup
