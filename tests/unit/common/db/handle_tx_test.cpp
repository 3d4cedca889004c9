/*
 * Runs transactions, savepoints and deadlines against each available database engine and checks
 * what is left in the table. The tests write through Insert, which takes the handle, a transaction
 * or a savepoint alike, and then read back with Rows, which goes through the handle and so sees
 * committed data. An error returned from a transaction's callback undoes its writes, and success
 * commits them. Several tests also compare the pool's open and idle counts, since a transaction
 * must give its connection back however it ends.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "common/db/handle.h"
#include "common/db/tx.h"
#include "tests/unit/support/test_engines.h"

namespace lr::db {
namespace {

class HandleTxTest : public lr::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // checked here before the engine is used.
    if (IsSkipped() || HasFatalFailure()) return;
    handle_ = engine().Open(2);
    ASSERT_TRUE(handle_->Exec(ctx_, "CREATE TABLE t (n BIGINT UNIQUE)", {}).ok());
  }
  std::vector<int64_t> Rows() {
    auto r = handle_->Query(ctx_, "SELECT n FROM t ORDER BY n", {});
    EXPECT_TRUE(r.ok()) << r.error().message();
    std::vector<int64_t> out;
    for (auto& row : r->rows) out.push_back(std::get<int64_t>(row[0]));
    return out;
  }
  // Reduces the result to an Error, which is false on success, so a callback can return it
  // directly. Static, so lambdas without captures can call it.
  static Error Insert(Executor& ex, int64_t n) {
    auto r = ex.Exec(Ctx::Background(), "INSERT INTO t (n) VALUES (?)", {Value(n)});
    return r.ok() ? Error() : r.error();
  }

  Ctx ctx_;
  std::shared_ptr<Handle> handle_;
};

TEST_P(HandleTxTest, TransactionKeepsOrUndoesItsWrites) {
  struct Case {
    const char* name;
    std::function<Error(Executor&)> fn;
    std::vector<int64_t> rows;
    const char* error;  // nullptr: none; the engine's own text for a failed statement
  };
  // The engine's own words must come through unchanged. Postgres builds the constraint name
  // t_n_key from the table and column.
  const char* clash = dialect() == Dialect::kSqlite ? "UNIQUE constraint failed: t.n"
                      : dialect() == Dialect::kPostgres
                          ? "duplicate key value violates unique constraint \"t_n_key\""
                          : "Duplicate entry '1' for key 'n'";
  const Case cases[] = {
      {"succeeds", [](Executor& tx) { return Insert(tx, 1); }, {1}, nullptr},
      {"fails after writing",
       [](Executor& tx) {
         (void)Insert(tx, 1);
         // Every statement succeeded here; the returned error alone causes the rollback.
         return Error::Plain("use case refused");
       },
       {},
       "use case refused"},
      {"statement fails",
       [](Executor& tx) {
         (void)Insert(tx, 1);
         // Clashes with the row this same transaction has just written. The first row must go as
         // well, so the table ends up empty.
         return Insert(tx, 1);
       },
       {},
       clash},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    // The first case leaves a 1 behind, which would clash with the inserts of the next ones.
    ASSERT_TRUE(handle_->Exec(ctx_, "DELETE FROM t", {}).ok());
    Error e = handle_->Transaction(ctx_, tc.fn);
    EXPECT_EQ(static_cast<bool>(e), tc.error != nullptr);
    if (tc.error) {
      EXPECT_EQ(e.message(), tc.error);
    }
    EXPECT_EQ(Rows(), tc.rows);
  }
  // Equal counts mean that no connection is still in use.
  EXPECT_EQ(handle_->pool().stats().open, handle_->pool().stats().idle);  // all handed back
}

TEST_P(HandleTxTest, ExceptionRollsBackAndGoesOn) {
  // The exception reaches the caller with its type kept, after the open transaction has been
  // undone.
  EXPECT_THROW((void)handle_->Transaction(ctx_,
                                          [](Executor& tx) -> Error {
                                            (void)Insert(tx, 1);
                                            throw std::runtime_error("boom");
                                          }),
               std::runtime_error);
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(Insert(*handle_, 2).ok());  // the write lock is free again
}

TEST_P(HandleTxTest, NestedTransactionIsASavepointThatUndoesOnlyItself) {
  // Row 1 is written by the transaction itself, row 2 by a savepoint that fails and row 3 by one
  // that succeeds, so 1 and 3 remain.
  Error outer = handle_->Transaction(ctx_, [](Executor& tx) {
    EXPECT_TRUE(tx.InTx());
    if (Error e = Insert(tx, 1)) return e;
    Error inner = tx.Transaction(Ctx::Background(), [](Executor& sp) {
      (void)Insert(sp, 2);
      return Error::Plain("inner refused");
    });
    // The inner error is only handed to the outer callback, which is free to ignore it and go on.
    EXPECT_EQ(inner.message(), "inner refused");
    // A kept savepoint commits with the transaction.
    return tx.Transaction(Ctx::Background(), [](Executor& sp) { return Insert(sp, 3); });
  });
  EXPECT_FALSE(outer) << outer.message();
  EXPECT_EQ(Rows(), (std::vector<int64_t>{1, 3}));

  // An outer failure undoes what a kept savepoint wrote.
  Error failed = handle_->Transaction(ctx_, [](Executor& tx) {
    // This savepoint succeeds, yet its row 4 is still only part of the outer transaction.
    EXPECT_TRUE(tx.Transaction(Ctx::Background(), [](Executor& sp) { return Insert(sp, 4); }).ok());
    return Error::Plain("outer refused");
  });
  EXPECT_TRUE(failed);
  EXPECT_EQ(Rows(), (std::vector<int64_t>{1, 3}));
}

TEST_P(HandleTxTest, SavepointNamesNeverRepeatInOneTransaction) {
  auto tx = handle_->Begin(ctx_);
  ASSERT_TRUE(tx.ok());
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) {
    auto sp = (*tx)->Savepoint();
    ASSERT_TRUE(sp.ok());
    names.push_back(*sp);
    // Releases sp_2 before the third savepoint is made. The next name is still sp_3, so a released
    // name is not given out again.
    if (i == 1) {
      ASSERT_TRUE((*tx)->ReleaseSavepoint(*sp).ok());
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"sp_1", "sp_2", "sp_3"}));
  EXPECT_TRUE((*tx)->Commit().ok());
}

TEST_P(HandleTxTest, UncommittedTxIsRolledBackWhenItGoesAway) {
  {
    // Leaving this block destroys the transaction with neither Commit nor Rollback called.
    auto tx = handle_->Begin(ctx_);
    ASSERT_TRUE(tx.ok());
    ASSERT_TRUE(Insert(**tx, 1).ok());
  }
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(Insert(*handle_, 2).ok());
}

TEST_P(HandleTxTest, EndedTxRefusesStatementsAndHandsItsConnectionBack) {
  auto tx = handle_->Begin(ctx_);
  ASSERT_TRUE(tx.ok());
  ASSERT_TRUE(Insert(**tx, 1).ok());
  ASSERT_TRUE((*tx)->Commit().ok());
  EXPECT_TRUE((*tx)->done());
  // The connection goes back at Commit, while the transaction object itself still exists.
  EXPECT_EQ(handle_->pool().stats().open, handle_->pool().stats().idle);
  Error late = Insert(**tx, 2);
  EXPECT_EQ(late.message(), "transaction has already been committed or rolled back");
  // A second Commit is an error, but a Rollback after the end is not, so cleanup code may call
  // Rollback whatever happened before.
  EXPECT_TRUE((*tx)->Commit());
  EXPECT_FALSE((*tx)->Rollback());
  EXPECT_EQ(Rows(), (std::vector<int64_t>{1}));
}

TEST_P(HandleTxTest, FailedCommitRollsBackAndIsReturned) {
  if (dialect() == Dialect::kMySQL) GTEST_SKIP() << "MySQL checks every constraint at once";
  // A deferred foreign key is checked at COMMIT, so the commit itself fails.
  auto h = engine().Open(1, 1);  // one connection, so SQLite's pragma holds for the transaction
  if (dialect() == Dialect::kSqlite) {
    ASSERT_TRUE(h->Exec(ctx_, "PRAGMA foreign_keys = ON", {}).ok());
  }
  ASSERT_TRUE(h->Exec(ctx_, "CREATE TABLE p (id BIGINT PRIMARY KEY)", {}).ok());
  ASSERT_TRUE(h->Exec(ctx_,
                      "CREATE TABLE c (pid BIGINT REFERENCES p(id) DEFERRABLE INITIALLY DEFERRED)",
                      {})
                  .ok());
  Error e = h->Transaction(ctx_, [](Executor& tx) {
    // No parent row 7 exists. The insert still succeeds, because the deferred check waits for the
    // commit.
    auto r = tx.Exec(Ctx::Background(), "INSERT INTO c (pid) VALUES (?)", {Value(int64_t{7})});
    return r.ok() ? Error() : r.error();
  });
  ASSERT_TRUE(e);
  EXPECT_EQ(e.message(), dialect() == Dialect::kSqlite
                             ? "FOREIGN KEY constraint failed"
                             : "insert or update on table \"c\" violates foreign key constraint "
                               "\"c_pid_fkey\"");
  // The pool has a single connection, so this query can run only if the failed commit gave it
  // back.
  auto rows = h->Query(ctx_, "SELECT COUNT(*) FROM c", {});
  ASSERT_TRUE(rows.ok()) << rows.error().message();
  EXPECT_EQ(rows->rows[0][0], Value(int64_t{0}));
  EXPECT_EQ(h->pool().stats().open, h->pool().stats().idle);  // the connection came back clean
}

TEST_P(HandleTxTest, ConcurrentWriteTransactionsAllSucceed) {
  constexpr int kThreads = 8, kEach = 25;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        // Each thread has its own block of 1000 numbers and uses 25 of them, so no two inserts
        // clash: thread 7 writes 7000 to 7024.
        const int64_t n = t * 1000 + i;
        Error e = handle_->Transaction(Ctx::Background(), [&](Executor& tx) {
          // Read before writing, the pattern that deadlocks deferred transactions.
          auto r = tx.Query(Ctx::Background(), "SELECT COUNT(*) FROM t", {});
          if (!r.ok()) return r.error();
          return Insert(tx, n);
        });
        if (e) {
          ++failures;
          ADD_FAILURE() << e.message();
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures, 0);
  // 8 threads with 25 transactions each leave 200 rows.
  EXPECT_EQ(Rows().size(), static_cast<size_t>(kThreads * kEach));
}

// An empty result is turned into an error here, so callers can tell a missing row by its category.
TEST_P(HandleTxTest, QueryRowReportsNoRowAsNotFound) {
  ASSERT_TRUE(Insert(*handle_, 1).ok());
  auto found = handle_->QueryRow(ctx_, "SELECT n FROM t WHERE n = ?", {Value(int64_t{1})});
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(found->rows.size(), 1u);
  auto missing = handle_->QueryRow(ctx_, "SELECT n FROM t WHERE n = ?", {Value(int64_t{2})});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().category(), ErrCategory::kNotFound);
  EXPECT_EQ(missing.error().message(), "record not found");
}

// A context whose deadline has passed sends nothing, on every engine. Where a running statement
// can be interrupted, the deadline reaches the statements of a transaction: one still running
// then is cut short, the transaction undoes its writes, and the pool drops the connection and
// serves on.
TEST_P(HandleTxTest, TheContextsDeadlineEndsTheTransaction) {
  using namespace std::chrono_literals;
  const Ctx passed = Ctx::Background().WithDeadline(Ctx::Clock::now() - 1s);
  auto late = handle_->Exec(passed, "INSERT INTO t (n) VALUES (1)", {});
  ASSERT_FALSE(late.ok());
  EXPECT_EQ(late.error().message(), "context deadline exceeded");
  EXPECT_TRUE(Rows().empty());
  if (dialect() == Dialect::kSqlite) return;  // no statement that waits

  const Ctx soon = Ctx::Background().WithTimeout(300ms);
  const char* wait = dialect() == Dialect::kPostgres ? "SELECT pg_sleep(30)" : "SELECT SLEEP(30)";
  // Taken before the transaction, so that the one connection it costs can be counted.
  const int64_t closed = handle_->pool().stats().closed_total;
  Error e = handle_->Transaction(soon, [&](Executor& tx) -> Error {
    // Written first, so the rollback has something to undo when the slow statement is cut short.
    if (Error written = Insert(tx, 1)) return written;
    auto slow = tx.Query(soon, wait, {});
    return slow.ok() ? Error() : slow.error();
  });
  // The caller sees the context's text, not the engine's message about an interrupted statement.
  EXPECT_EQ(e.message(), "context deadline exceeded");
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(handle_->pool().stats().closed_total, closed + 1);
  EXPECT_TRUE(Insert(*handle_, 2).ok());
  EXPECT_EQ(Rows(), std::vector<int64_t>{2});
}

// TEST_P bodies run only for a suite that has been given parameters.
LR_ENGINE_SUITE(HandleTxTest);

}  // namespace
}  // namespace lr::db
