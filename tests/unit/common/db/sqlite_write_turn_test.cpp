// Writers of one SQLite file within the process take turns: a waiting writer is woken when the
// one before it is done, gives up at its busy time-out or deadline, and every way a write ends
// hands the turn on.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "common/db/handle.h"
#include "common/db/sqlite_conn.h"
#include "common/db/tx.h"
#include "tests/unit/common/db/temp_folder.h"

namespace lr::db {
namespace {

using namespace std::chrono_literals;

// Each test gets a folder of its own with one database file in it. The UNIQUE column lets a test
// make a write fail on purpose by inserting the same number twice. SetUp's connection closes
// before the test body starts, so it cannot be holding the turn.
class SqliteWriteTurnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto c = Open();
    MustExec(*c, "CREATE TABLE t (n INTEGER UNIQUE)");
  }
  std::unique_ptr<Conn> Open(std::chrono::milliseconds busy = 5000ms) {
    return OpenAt(dir_.File("t.db"), busy);
  }
  static std::unique_ptr<Conn> OpenAt(const std::string& path, std::chrono::milliseconds busy) {
    auto conn = SqliteConn::Open(path, busy);
    EXPECT_TRUE(conn.ok()) << conn.error().message();
    return std::move(conn).value();
  }
  static void MustExec(Conn& c, std::string_view sql, std::vector<Value> args = {}) {
    auto r = c.Exec(sql, args);
    ASSERT_TRUE(r.ok()) << sql << ": " << r.error().message();
  }
  // Whether another connection, which does not wait at all, can begin writing now.
  bool TurnIsFree() {
    // With a time-out of zero, Begin(true) answers at once instead of waiting for the holder. The
    // rollback gives back the turn the probe has just taken, so asking does not change the answer
    // for the next writer.
    auto probe = Open(0ms);
    if (!probe->Begin(true).ok()) return false;
    EXPECT_TRUE(probe->Rollback().ok());
    return true;
  }

  lr::testing::TempFolder dir_;
};

TEST_F(SqliteWriteTurnTest, ManyWritersThroughThePoolAllSucceedAndCountExactly) {
  Options options;
  options.db_name = dir_.File("t.db");
  options.max_idle_conns = 8;
  // Fewer connections than the twelve threads, so the threads compete for connections as well as
  // for the turn.
  options.max_open_conns = 8;
  auto handle = Handle::Open(options, StatementLog::Silent());
  const Ctx ctx = Ctx::Background();
  ASSERT_TRUE(handle->Exec(ctx, "CREATE TABLE c (k INTEGER PRIMARY KEY, n INTEGER)", {}).ok());
  ASSERT_TRUE(handle->Exec(ctx, "INSERT INTO c VALUES (1, 0), (2, 0)", {}).ok());

  constexpr int kThreads = 12, kRounds = 40;
  // One list per thread: each thread appends to its own element only, so no lock is needed.
  std::vector<std::string> failures[kThreads];
  {
    // The vector's scope ends before the results are read. Leaving it joins every jthread, so the
    // failures and both totals are final by then.
    std::vector<std::jthread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&, i] {
        for (int r = 0; r < kRounds; ++r) {
          // Read, then write what was read: lost updates would show in the total.
          Error e = handle->Transaction(ctx, [&](Executor& tx) -> Error {
            // The transaction has to hold the turn from before this read. If two of them could
            // both read 5, both would write 6 and one step would be lost.
            auto cur = tx.QueryRow(ctx, "SELECT n FROM c WHERE k = 1", {});
            if (!cur.ok()) return cur.error();
            const int64_t n = std::get<int64_t>(cur->rows[0][0]);
            auto w = tx.Exec(ctx, "UPDATE c SET n = ? WHERE k = 1", {Value(n + 1)});
            return w.ok() ? Error() : w.error();
          });
          if (e) failures[i].push_back(e.message());
          // A write outside any transaction has to queue as well. The addition happens inside the
          // statement, so row 2 falls short only if a write fails or is dropped.
          auto single = handle->Exec(ctx, "UPDATE c SET n = n + 1 WHERE k = 2", {});
          if (!single.ok()) failures[i].push_back(single.error().message());
        }
      });
    }
  }
  for (const auto& f : failures) EXPECT_TRUE(f.empty()) << f.front();
  auto counts = handle->Query(ctx, "SELECT n FROM c ORDER BY k", {});
  ASSERT_TRUE(counts.ok()) << counts.error().message();
  // 12 threads times 40 rounds is 480 for each row, one reached through transactions and the other
  // through single writes.
  EXPECT_EQ(counts->rows[0][0], Value(int64_t{kThreads * kRounds}));
  EXPECT_EQ(counts->rows[1][0], Value(int64_t{kThreads * kRounds}));
}

TEST_F(SqliteWriteTurnTest, ASecondWriterWaitsUntilTheFirstCommits) {
  auto first = Open();
  ASSERT_TRUE(first->Begin(true).ok());
  MustExec(*first, "INSERT INTO t VALUES (1)");
  // Counted down once the second connection is open, so the time spent opening it is not part of
  // the wait being tested.
  std::latch waiting(1);
  std::vector<Value> seen;
  Error began;
  // Declared after the latch, seen and began, which it uses by reference: if an assertion leaves
  // the test early, the thread is joined before they are destroyed.
  std::jthread second([&] {
    // A generous time-out, so that a slow machine does not turn the wait into a busy failure.
    auto conn = Open(30000ms);
    waiting.count_down();
    began = conn->Begin(true);
    if (!began.ok()) return;
    // Only a writer that waited for the commit sees the first one's row.
    auto rows = conn->Query("SELECT n FROM t", {});
    if (rows.ok()) {
      for (auto& row : rows->rows) seen.push_back(row[0]);
    }
    MustExec(*conn, "INSERT INTO t VALUES (2)");
    EXPECT_TRUE(conn->Commit().ok());
  });
  waiting.wait();
  std::this_thread::sleep_for(20ms);  // lets the second writer reach the wait; not relied upon
  // If the second writer has not reached Begin by now, it starts after the commit and sees the
  // same row, so the outcome is the same either way.
  ASSERT_TRUE(first->Commit().ok());
  // began and seen belong to the thread until this join; reading them earlier would be a data
  // race.
  second.join();
  EXPECT_TRUE(began.ok()) << began.message();
  EXPECT_EQ(seen, std::vector<Value>{Value(int64_t{1})});
  auto all = first->Query("SELECT n FROM t ORDER BY n", {});
  ASSERT_TRUE(all.ok());
  EXPECT_EQ(all->rows.size(), 2u);
}

TEST_F(SqliteWriteTurnTest, AWaitThatRunsOutFailsBusy) {
  auto holder = Open();
  ASSERT_TRUE(holder->Begin(true).ok());
  // Through a linked name too: the turn belongs to the file.
  std::filesystem::create_symlink(dir_.File("t.db"), dir_.File("link.db"));
  // Both ways to start writing are tried: an explicit write transaction, and a lone statement that
  // has to take the turn by itself.
  struct Case {
    const char* name;
    std::function<Error(Conn&)> write;
  };
  const Case cases[] = {
      {"write transaction", [](Conn& c) { return c.Begin(true); }},
      {"single write",
       [](Conn& c) {
         auto r = c.Exec("INSERT INTO t VALUES (7)", {});
         return r.ok() ? Error() : r.error();
       }},
  };
  for (const auto& path : {dir_.File("t.db"), dir_.File("link.db")}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " on " + path);
      // A short wait rather than none, so the waiter really queues and then gives up.
      auto waiter = OpenAt(path, 20ms);
      Error e = c.write(*waiter);
      ASSERT_TRUE(e);
      EXPECT_EQ(e.category(), ErrCategory::kBusy);
      EXPECT_EQ(e.message(), "database is locked");
      // Running out of time is the statement's failure, not the connection's, which must stay fit
      // for use.
      EXPECT_TRUE(waiter->Healthy());
    }
  }
  ASSERT_TRUE(holder->Commit().ok());
  // The four waiters that gave up must not have left a claim that blocks the next writer.
  EXPECT_TRUE(TurnIsFree());
}

TEST_F(SqliteWriteTurnTest, AWaitStopsAtTheRequestsDeadline) {
  Options options;
  options.db_name = dir_.File("t.db");
  options.busy_timeout = 60000ms;  // far beyond the deadline
  auto handle = Handle::Open(options, StatementLog::Silent());
  auto holder = Open();
  ASSERT_TRUE(holder->Begin(true).ok());
  // The 50 ms run from here, after the handle is open and the holder has the turn, so they are
  // spent on waiting.
  const Ctx soon = Ctx::Background().WithTimeout(50ms);
  auto tx = handle->Begin(soon, true);
  ASSERT_FALSE(tx.ok());
  EXPECT_EQ(tx.error().message(), "context deadline exceeded");
  // The message names the deadline, yet the category is the same as for a busy time-out, so
  // callers that sort errors by category treat both alike.
  EXPECT_EQ(tx.error().category(), ErrCategory::kBusy);
  // Takes a new deadline, because the one in soon has already passed.
  auto single = handle->Exec(Ctx::Background().WithTimeout(50ms), "INSERT INTO t VALUES (1)", {});
  ASSERT_FALSE(single.ok());
  EXPECT_EQ(single.error().message(), "context deadline exceeded");
  ASSERT_TRUE(holder->Rollback().ok());
  // Succeeds only if neither abandoned wait kept the turn. As n is unique, it also shows that the
  // timed-out insert of the same value wrote nothing.
  EXPECT_TRUE(handle->Exec(Ctx::Background(), "INSERT INTO t VALUES (1)", {}).ok());
}

// Every way a write ends hands the turn on; a transaction still open keeps it.
TEST_F(SqliteWriteTurnTest, TheTurnIsHandedOnHoweverTheWriteEnds) {
  struct Case {
    const char* name;
    // Runs on a connection of its own; true when the turn must still be held afterwards.
    std::function<bool(std::unique_ptr<Conn>&)> run;
  };
  const Case cases[] = {
      {"commit",
       [](std::unique_ptr<Conn>& c) {
         EXPECT_TRUE(c->Begin(true).ok());
         MustExec(*c, "INSERT INTO t VALUES (1)");
         EXPECT_TRUE(c->Commit().ok());
         return false;
       }},
      {"rollback",
       [](std::unique_ptr<Conn>& c) {
         EXPECT_TRUE(c->Begin(true).ok());
         MustExec(*c, "INSERT INTO t VALUES (1)");
         EXPECT_TRUE(c->Rollback().ok());
         return false;
       }},
      {"failed statement in a transaction, still open",
       [](std::unique_ptr<Conn>& c) {
         EXPECT_TRUE(c->Begin(true).ok());
         MustExec(*c, "INSERT INTO t VALUES (1)");
         // The duplicate undoes this statement alone. The transaction and its first row remain, so
         // the turn must stay with it.
         EXPECT_FALSE(c->Exec("INSERT INTO t VALUES (1)", {}).ok());
         return true;
       }},
      {"failed statement in a transaction, then rollback",
       [](std::unique_ptr<Conn>& c) {
         EXPECT_TRUE(c->Begin(true).ok());
         EXPECT_FALSE(c->Exec("INSERT INTO missing VALUES (1)", {}).ok());
         EXPECT_TRUE(c->Rollback().ok());
         return false;
       }},
      {"failed single write",
       [](std::unique_ptr<Conn>& c) {
         MustExec(*c, "INSERT INTO t VALUES (1)");
         EXPECT_EQ(c->Exec("INSERT INTO t VALUES (1)", {}).error().category(),
                   ErrCategory::kUniqueViolation);
         return false;
       }},
      {"write cut short at its deadline",
       [](std::unique_ptr<Conn>& c) {
         EXPECT_TRUE(c->Begin(true).ok());
         // The insert below draws on a recursion without an end, so only this deadline can stop
         // it.
         c->SetDeadline(std::chrono::steady_clock::now() + 30ms);
         auto r = c->Exec(
             "WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s) "
             "INSERT INTO t SELECT x FROM s",
             {});
         // Cleared so that the rollback and the delete after the case do not run under a deadline
         // that has passed.
         c->SetDeadline(std::nullopt);
         EXPECT_EQ(r.error().message(), "context deadline exceeded");
         // No Rollback is called in this case: cutting the write short must by itself have given
         // up the turn.
         return false;
       }},
      {"connection closed inside a transaction",
       [](std::unique_ptr<Conn>& c) {
         EXPECT_TRUE(c->Begin(true).ok());
         MustExec(*c, "INSERT INTO t VALUES (1)");
         c.reset();
         return false;
       }},
      {"savepoint rolled back inside a transaction",
       [](std::unique_ptr<Conn>& c) {
         EXPECT_TRUE(c->Begin(true).ok());
         EXPECT_TRUE(c->Savepoint("sp_1").ok());
         // Going back to a savepoint undoes the work since then but leaves the outer transaction
         // open, and the turn with it.
         EXPECT_TRUE(c->RollbackToSavepoint("sp_1").ok());
         return true;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto conn = Open();
    const bool held = c.run(conn);
    EXPECT_EQ(TurnIsFree(), !held);
    // The pointer is null after the case that closes its connection. For the others, Rollback must
    // succeed even where the case has already ended its transaction.
    if (conn) {
      EXPECT_TRUE(conn->Rollback().ok());
      // The cases share one table, and a row left by a commit would make the next case's insert of
      // 1 a duplicate.
      MustExec(*conn, "DELETE FROM t");
    }
    EXPECT_TRUE(TurnIsFree());
  }
}

TEST_F(SqliteWriteTurnTest, ReadsGoOnWhileAWriterHoldsTheTurn) {
  auto writer = Open();
  MustExec(*writer, "INSERT INTO t VALUES (1)");
  ASSERT_TRUE(writer->Begin(true).ok());
  MustExec(*writer, "INSERT INTO t VALUES (2)");
  auto reader = Open(0ms);  // would fail at once if a read waited for the turn
  auto plain = reader->Query("SELECT count(*) FROM t", {});
  ASSERT_TRUE(plain.ok()) << plain.error().message();
  // The count is 1, not 2: the reader sees the last committed state, without the writer's open
  // insert.
  EXPECT_EQ(plain->rows[0][0], Value(int64_t{1}));
  // Begin(false) opens a transaction for reading, which must not ask for the turn either.
  ASSERT_TRUE(reader->Begin(false).ok());
  auto in_tx = reader->Query("SELECT n FROM t", {});
  ASSERT_TRUE(in_tx.ok()) << in_tx.error().message();
  EXPECT_EQ(in_tx->rows.size(), 1u);
  ASSERT_TRUE(reader->Rollback().ok());
  ASSERT_TRUE(writer->Commit().ok());
}

}  // namespace
}  // namespace lr::db
