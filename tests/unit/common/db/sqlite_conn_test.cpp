// What only the SQLite driver does: its journal mode, its file lock and its statement cache.
// The behaviour every driver shares is in conn_test.cpp.
#include "common/db/sqlite_conn.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "tests/unit/common/db/temp_folder.h"

namespace lr::db {
namespace {

using namespace std::chrono_literals;

class SqliteConnTest : public ::testing::Test {
 protected:
  std::unique_ptr<Conn> Open(std::chrono::milliseconds busy = 5000ms) {
    auto conn = SqliteConn::Open(dir_.File("t.db"), busy);
    EXPECT_TRUE(conn.ok()) << conn.error().message();
    return std::move(conn).value();
  }
  static void MustExec(Conn& c, std::string_view sql, std::vector<Value> args = {}) {
    auto r = c.Exec(sql, args);
    ASSERT_TRUE(r.ok()) << sql << ": " << r.error().message();
  }

  lr::testing::TempFolder dir_;
};

TEST_F(SqliteConnTest, OpensInWalModeAndRefusesAnEmptyPath) {
  auto c = Open();
  auto mode = c->Query("PRAGMA journal_mode", {});
  ASSERT_TRUE(mode.ok());
  EXPECT_EQ(mode->rows[0][0], Value(std::string("wal")));

  auto empty = SqliteConn::Open("", 5000ms);
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error().message(), "sqlite: the database file name is empty");
}

TEST_F(SqliteConnTest, WriteLockHeldElsewhereIsBusy) {
  auto holder = Open();
  auto other = Open(0ms);  // no waiting: the lock is reported at once
  ASSERT_TRUE(holder->Begin(true).ok());
  Error e = other->Begin(true);
  ASSERT_TRUE(e);
  EXPECT_EQ(e.category(), ErrCategory::kBusy);
  EXPECT_EQ(e.message(), "database is locked");
  ASSERT_TRUE(holder->Commit().ok());
  EXPECT_TRUE(other->Begin(true).ok());
  EXPECT_TRUE(other->Rollback().ok());
}

TEST_F(SqliteConnTest, ReadersGoOnBesideAWriterAndBesideEachOther) {
  auto writer = Open();
  MustExec(*writer, "CREATE TABLE t (n INTEGER)");
  MustExec(*writer, "INSERT INTO t VALUES (1), (2), (3)");
  // No waiting at all: a reader that needed a lock held elsewhere would fail at once.
  auto first = Open(0ms);
  auto second = Open(0ms);
  ASSERT_TRUE(writer->Begin(true).ok());
  MustExec(*writer, "INSERT INTO t VALUES (4)");
  // Each reader is stopped in the middle of its result while the other reads.
  std::vector<int64_t> seen_first, seen_second;
  auto outer = first->QueryEach("SELECT n FROM t ORDER BY n", {}, [&](const RowView& row) {
    seen_first.push_back(row.Int(0));
    if (seen_first.size() != 1) return;
    auto inner = second->QueryEach("SELECT n FROM t ORDER BY n", {},
                                   [&](const RowView& r) { seen_second.push_back(r.Int(0)); });
    EXPECT_TRUE(inner.ok()) << inner.error().message();
  });
  ASSERT_TRUE(outer.ok()) << outer.error().message();
  // Both see the committed rows only, and neither took the writer's lock.
  EXPECT_EQ(seen_first, (std::vector<int64_t>{1, 2, 3}));
  EXPECT_EQ(seen_second, (std::vector<int64_t>{1, 2, 3}));
  ASSERT_TRUE(writer->Commit().ok());
  auto after = first->Query("SELECT COUNT(*) FROM t", {});
  ASSERT_TRUE(after.ok());
  EXPECT_EQ(after->rows[0][0], Value(int64_t{4}));
}

// Commits still checkpoint the log once it is long, with transactions and single writes alike,
// so it starts over instead of growing with every write.
TEST_F(SqliteConnTest, LongWriteAheadLogsAreCheckpointed) {
  auto c = Open();
  MustExec(*c, "CREATE TABLE t (b BLOB)");
  const std::string row(3000, 'x');  // about a page each
  for (int round = 0; round < 12; ++round) {
    ASSERT_TRUE(c->Begin(true).ok());
    for (int i = 0; i < 200; ++i) MustExec(*c, "INSERT INTO t VALUES (?)", {Value(row)});
    ASSERT_TRUE(c->Commit().ok());
    for (int i = 0; i < 100; ++i) MustExec(*c, "INSERT INTO t VALUES (?)", {Value(row)});
  }
  // 3600 pages written; a log never checkpointed would hold them all.
  const auto wal = std::filesystem::file_size(dir_.File("t.db-wal"));
  EXPECT_LT(wal, 1600u * 4096u) << wal;
  auto n = c->Query("SELECT count(*) FROM t", {});
  ASSERT_TRUE(n.ok());
  EXPECT_EQ(n->rows[0][0], Value(int64_t{3600}));
}

// Commits larger than the log's bound are let to gather a few of their kind before a checkpoint,
// but the log still starts over rather than holding them all.
TEST_F(SqliteConnTest, LogsOfLargeCommitsStayBounded) {
  auto c = Open();
  MustExec(*c, "CREATE TABLE t (b BLOB)");
  const std::string row(3000, 'x');  // about a page each
  constexpr int kRounds = 24;
  constexpr int kRows = 1500;
  for (int round = 0; round < kRounds; ++round) {
    ASSERT_TRUE(c->Begin(true).ok());
    for (int i = 0; i < kRows; ++i) MustExec(*c, "INSERT INTO t VALUES (?)", {Value(row)});
    ASSERT_TRUE(c->Commit().ok());
  }
  // 36,000 pages written; the log holds ten commits' worth at most.
  const auto wal = std::filesystem::file_size(dir_.File("t.db-wal"));
  EXPECT_LT(wal, 10u * kRows * 4200u) << wal;
  auto n = c->Query("SELECT count(*) FROM t", {});
  ASSERT_TRUE(n.ok());
  EXPECT_EQ(n->rows[0][0], Value(int64_t{kRounds * kRows}));
}

TEST_F(SqliteConnTest, PreparedStatementsAreReusedAndBounded) {
  auto conn = SqliteConn::Open(dir_.File("t.db"), 5000ms);
  ASSERT_TRUE(conn.ok());
  auto* c = static_cast<SqliteConn*>(conn->get());
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(c->Query("SELECT ?", std::vector<Value>{int64_t{i}}).ok());
  }
  const size_t after_one_text = c->cached_statements();
  for (size_t i = 0; i < SqliteConn::kStatementCacheSize + 10; ++i) {
    ASSERT_TRUE(c->Query("SELECT " + std::to_string(i), {}).ok());
  }
  EXPECT_EQ(c->cached_statements(), SqliteConn::kStatementCacheSize);
  EXPECT_LE(after_one_text, 2u);  // the pragma of opening and the one SELECT
  // A statement evicted from the cache is prepared again and still works.
  auto again = c->Query("SELECT ?", std::vector<Value>{int64_t{7}});
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->rows[0][0], Value(int64_t{7}));
}

}  // namespace
}  // namespace lr::db
