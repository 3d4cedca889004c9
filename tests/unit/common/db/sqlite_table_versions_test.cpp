// Every change of a table made through this process's connections to an SQLite file counts in
// the file's table versions, however the statement made it, and only once its transaction has
// ended: values kept until their table changes rely on both.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/db/handle.h"
#include "common/db/sqlite_conn.h"
#include "common/db/table_versions.h"
#include "tests/unit/common/db/temp_folder.h"

namespace lr::db {
namespace {

using namespace std::chrono_literals;

class SqliteTableVersionsTest : public ::testing::Test {
 protected:
  // A new file with t (two rows), other and untouched.
  std::unique_ptr<Conn> Fresh(const std::string& name) {
    auto conn = OpenAt(dir_.File(name));
    MustExec(*conn, "CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT UNIQUE)");
    MustExec(*conn, "CREATE TABLE other (k INTEGER PRIMARY KEY, v TEXT)");
    MustExec(*conn, "CREATE TABLE untouched (k INTEGER PRIMARY KEY)");
    MustExec(*conn, "INSERT INTO t VALUES (1, 'a'), (2, 'b')");
    return conn;
  }
  static std::unique_ptr<Conn> OpenAt(const std::string& path) {
    auto conn = SqliteConn::Open(path, 5000ms);
    EXPECT_TRUE(conn.ok()) << conn.error().message();
    return std::move(conn).value();
  }
  static void MustExec(Conn& c, std::string_view sql) {
    auto r = c.Exec(sql, {});
    ASSERT_TRUE(r.ok()) << sql << ": " << r.error().message();
  }
  static int64_t Int(Conn& c, std::string_view sql) {
    auto r = c.Query(sql, {});
    EXPECT_TRUE(r.ok()) << sql << ": " << r.error().message();
    if (!r.ok() || r->rows.empty()) return -1;
    return std::get<int64_t>(r->rows[0][0]);
  }
  static uint64_t Count(const Conn& c, std::string_view table) {
    return c.Versions()->Of(table).load();
  }

  lr::testing::TempFolder dir_;
};

TEST_F(SqliteTableVersionsTest, EveryWayOfChangingATableCountsItAndNoOtherTable) {
  struct Case {
    const char* name;
    std::string prepare;  // run first, not counted
    std::string change;   // run as a script
    std::string check;    // still answers 1 afterwards: the statement did what it says
  };
  const std::vector<Case> cases = {
      {"insert", "", "INSERT INTO t VALUES (3, 'c')", "SELECT COUNT(*) = 3 FROM t"},
      {"update", "", "UPDATE t SET v = 'z' WHERE k = 1", "SELECT v = 'z' FROM t WHERE k = 1"},
      {"delete by key", "", "DELETE FROM t WHERE k = 1", "SELECT COUNT(*) = 1 FROM t"},
      // SQLite would empty the table at once, telling nothing of its rows.
      {"delete of every row", "", "DELETE FROM t", "SELECT COUNT(*) = 0 FROM t"},
      {"upper-case name", "", "DELETE FROM T WHERE k = 2", "SELECT COUNT(*) = 1 FROM t"},
      {"replace over a unique clash", "", "INSERT OR REPLACE INTO t VALUES (9, 'a')",
       "SELECT COUNT(*) = 2 FROM t"},
      {"upsert", "", "INSERT INTO t VALUES (1, 'q') ON CONFLICT(k) DO UPDATE SET v = excluded.v",
       "SELECT v = 'q' FROM t WHERE k = 1"},
      {"trigger of another table",
       "CREATE TRIGGER tr AFTER INSERT ON other BEGIN DELETE FROM t WHERE k = NEW.k; END",
       "INSERT INTO other VALUES (1, 'x')", "SELECT COUNT(*) = 1 FROM t"},
      {"drop", "", "DROP TABLE t", "SELECT COUNT(*) = 0 FROM sqlite_master WHERE name = 't'"},
      {"drop and make anew, empty", "", "DROP TABLE t; CREATE TABLE t (k INTEGER PRIMARY KEY)",
       "SELECT COUNT(*) = 0 FROM t"},
      {"a restore: drop, make anew, fill", "",
       "BEGIN; DROP TABLE IF EXISTS t; CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT);"
       "INSERT INTO t VALUES (5, 'e'); COMMIT;",
       "SELECT COUNT(*) = 1 FROM t"},
      {"new column", "", "ALTER TABLE t ADD COLUMN w INTEGER",
       "SELECT COUNT(*) = 1 FROM pragma_table_info('t') WHERE name = 'w'"},
      {"renamed away", "", "ALTER TABLE t RENAME TO t_old",
       "SELECT COUNT(*) = 1 FROM sqlite_master WHERE name = 't_old'"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto conn = Fresh("case" + std::to_string(n++) + ".db");
    if (!c.prepare.empty()) MustExec(*conn, c.prepare);
    const uint64_t t = Count(*conn, "t");
    const uint64_t untouched = Count(*conn, "untouched");
    ASSERT_FALSE(conn->ExecScript(c.change));
    EXPECT_GT(Count(*conn, "t"), t);
    EXPECT_EQ(Count(*conn, "untouched"), untouched);
    EXPECT_EQ(Int(*conn, c.check), 1);
  }
}

TEST_F(SqliteTableVersionsTest, ReadsCountNothingAndDropsOfEveryKindStillDrop) {
  auto conn = Fresh("t.db");
  const uint64_t t = Count(*conn, "t");
  EXPECT_EQ(Int(*conn, "SELECT COUNT(*) FROM t"), 2);
  // A drop deletes from the schema's own table and from the object it drops: each must still
  // drop.
  ASSERT_FALSE(conn->ExecScript(
      "CREATE INDEX ix ON t (v); DROP INDEX ix;"
      "CREATE TRIGGER tr AFTER INSERT ON other BEGIN SELECT 1; END; DROP TRIGGER tr;"
      "CREATE VIEW vw AS SELECT k FROM t; DROP VIEW vw;"
      "CREATE VIRTUAL TABLE vt USING fts5(x); DROP TABLE vt;"));
  EXPECT_EQ(Int(*conn, "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('ix', 'tr', 'vw', 'vt')"),
            0);
  EXPECT_EQ(Count(*conn, "t"), t);
}

TEST_F(SqliteTableVersionsTest, AChangeCountsOnlyOnceItsTransactionEnds) {
  auto writer = Fresh("t.db");
  auto reader = OpenAt(dir_.File("t.db"));
  const uint64_t before = Count(*reader, "t");
  ASSERT_FALSE(writer->Begin(true));
  ASSERT_FALSE(writer->Savepoint("sp1"));
  MustExec(*writer, "INSERT INTO t VALUES (3, 'c')");
  ASSERT_FALSE(writer->ReleaseSavepoint("sp1"));
  MustExec(*writer, "UPDATE t SET v = 'y' WHERE k = 1");
  // A reader still sees the old rows, so nothing may count yet.
  EXPECT_EQ(Int(*reader, "SELECT COUNT(*) FROM t"), 2);
  EXPECT_EQ(Count(*reader, "t"), before);
  ASSERT_FALSE(writer->Commit());
  EXPECT_GT(Count(*reader, "t"), before);

  const uint64_t committed = Count(*reader, "t");
  ASSERT_FALSE(writer->Begin(true));
  MustExec(*writer, "DELETE FROM t");
  EXPECT_EQ(Count(*reader, "t"), committed);
  ASSERT_FALSE(writer->Rollback());
  EXPECT_EQ(Int(*reader, "SELECT COUNT(*) FROM t"), 3);
}

TEST_F(SqliteTableVersionsTest, EveryConnectionOfTheProcessToOneFileSharesTheCounts) {
  auto first = Fresh("t.db");
  std::filesystem::create_directory_symlink(dir_.path(), dir_.File("link"));
  auto through_link = OpenAt(dir_.File("link/t.db"));
  Options options;
  options.db_name = dir_.File("t.db");
  auto handle = Handle::Open(options, StatementLog::Silent());
  auto from_handle = handle->Versions(Ctx::Background());
  ASSERT_NE(first->Versions(), nullptr);
  EXPECT_EQ(through_link->Versions(), first->Versions());
  EXPECT_EQ(from_handle, first->Versions());

  const uint64_t before = Count(*first, "t");
  ASSERT_TRUE(handle->Exec(Ctx::Background(), "UPDATE t SET v = 'w' WHERE k = 2", {}).ok());
  EXPECT_GT(Count(*first, "t"), before);

  auto elsewhere = Fresh("u.db");
  EXPECT_NE(elsewhere->Versions(), first->Versions());
  // A database without a file has no counts: nothing may be kept over it.
  EXPECT_EQ(OpenAt(":memory:")->Versions(), nullptr);
}

}  // namespace
}  // namespace lr::db
