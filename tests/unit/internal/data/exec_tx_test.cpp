#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "common/db/conflict_retry.h"
#include "common/db/handle.h"
#include "internal/data/data.h"
#include "tests/unit/support/test_engines.h"

namespace lr::data {
namespace {

// A Data over a real database of each engine holding one table with a unique column.
class ExecTxTest : public lr::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    main_ = engine().Open(2);
    ASSERT_TRUE(main_->Exec(Ctx(), "CREATE TABLE t (n BIGINT UNIQUE)", {}).ok());
    MemoryCache::Options c;
    c.sweep_interval = MemoryCache::Duration::zero();
    data_ = std::make_unique<Data>(main_, nullptr, std::make_shared<MemoryCache>(c));
  }
  Error Insert(const Ctx& ctx, int64_t n) {
    auto r = data_->DB(ctx)->Exec(ctx, "INSERT INTO t (n) VALUES (?)", {db::Value(n)});
    return r.ok() ? Error() : r.error();
  }
  std::vector<int64_t> Rows() {
    auto r = main_->Query(Ctx(), "SELECT n FROM t ORDER BY n", {});
    std::vector<int64_t> out;
    for (auto& row : r->rows) out.push_back(std::get<int64_t>(row[0]));
    return out;
  }

  std::shared_ptr<db::Handle> main_;
  std::unique_ptr<Data> data_;
};

TEST_P(ExecTxTest, DBGivesTheCarriedTransactionOrTheMainHandle) {
  const Ctx fresh;
  EXPECT_EQ(data_->DB(fresh).get(), main_.get());
  EXPECT_FALSE(data_->DB(fresh)->InTx());
  Error e = data_->ExecTx(fresh, [&](const Ctx& ctx) {
    EXPECT_TRUE(ctx.tx());
    EXPECT_EQ(data_->DB(ctx).get(), ctx.tx().get());
    EXPECT_TRUE(data_->DB(ctx)->InTx());
    return Error();
  });
  EXPECT_FALSE(e);
}

TEST_P(ExecTxTest, FailureOrExceptionLeavesNoRow) {
  Error e = data_->ExecTx(Ctx(), [&](const Ctx& ctx) {
    EXPECT_FALSE(Insert(ctx, 1));
    EXPECT_FALSE(Insert(ctx, 2));
    return Error::Status(400, "INVALID_PARAM", "参数错误");
  });
  EXPECT_EQ(e.reason(), "INVALID_PARAM");  // fn's own failure, unchanged
  EXPECT_EQ(e.code(), 400);
  EXPECT_TRUE(Rows().empty());

  EXPECT_THROW((void)data_->ExecTx(Ctx(),
                                   [&](const Ctx& ctx) -> Error {
                                     (void)Insert(ctx, 1);
                                     throw std::logic_error("bug");
                                   }),
               std::logic_error);
  EXPECT_TRUE(Rows().empty());

  EXPECT_FALSE(data_->ExecTx(Ctx(), [&](const Ctx& ctx) { return Insert(ctx, 3); }));
  EXPECT_EQ(Rows(), (std::vector<int64_t>{3}));
}

TEST_P(ExecTxTest, InnerExecTxJoinsTheOuterTransaction) {
  struct Case {
    const char* name;
    bool inner_fails;
    bool outer_passes_it_on;
    std::vector<int64_t> rows;
  };
  const Case cases[] = {
      {"both succeed", false, false, {1, 2}},
      {"inner fails, outer goes on", true, false, {1}},
      {"inner fails, outer fails too", true, true, {}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    ASSERT_TRUE(main_->Exec(Ctx(), "DELETE FROM t", {}).ok());
    Error outer = data_->ExecTx(Ctx().WithTimeout(std::chrono::seconds(30)), [&](const Ctx& ctx) {
      if (Error e = Insert(ctx, 1)) return e;
      Error inner = data_->ExecTx(ctx, [&](const Ctx& inner_ctx) {
        EXPECT_EQ(inner_ctx.tx(), ctx.tx());  // the same transaction, not a second one
        // The outer transaction's uncommitted row is visible here.
        auto seen = data_->DB(inner_ctx)->Query(inner_ctx, "SELECT COUNT(*) FROM t", {});
        EXPECT_EQ(seen->rows[0][0], db::Value(int64_t{1}));
        if (Error e = Insert(inner_ctx, 2)) return e;
        return tc.inner_fails ? Error::Plain("inner refused") : Error();
      });
      if (inner && tc.outer_passes_it_on) return inner;
      return Error();
    });
    EXPECT_EQ(static_cast<bool>(outer), tc.outer_passes_it_on);
    EXPECT_EQ(Rows(), tc.rows);
  }
}

TEST_P(ExecTxTest, ParallelExecTxWritersAllSucceed) {
  constexpr int kThreads = 6, kEach = 20;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        Error e = data_->ExecTx(Ctx(), [&](const Ctx& ctx) {
          auto r = data_->DB(ctx)->Query(ctx, "SELECT MAX(n) FROM t", {});
          if (!r.ok()) return r.error();
          if (Error e = Insert(ctx, t * 1000 + i * 2)) return e;
          return Insert(ctx, t * 1000 + i * 2 + 1);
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
  EXPECT_EQ(Rows().size(), static_cast<size_t>(kThreads * kEach * 2));
}

TEST_P(ExecTxTest, FailedCommitIsReturnedAndLeavesNoRow) {
  if (dialect() == db::Dialect::kMySQL) GTEST_SKIP() << "MySQL checks every constraint at once";
  // A deferred foreign key is checked at COMMIT, so the commit itself fails.
  auto h = engine().Open(1, 1);  // one connection, so SQLite's pragma holds for the transaction
  if (dialect() == db::Dialect::kSqlite) {
    ASSERT_TRUE(h->Exec(Ctx(), "PRAGMA foreign_keys = ON", {}).ok());
  }
  ASSERT_TRUE(h->Exec(Ctx(), "CREATE TABLE p (id BIGINT PRIMARY KEY)", {}).ok());
  ASSERT_TRUE(h->Exec(Ctx(),
                      "CREATE TABLE c (pid BIGINT REFERENCES p(id) DEFERRABLE INITIALLY DEFERRED)",
                      {})
                  .ok());
  Data data(h, nullptr, std::make_shared<MemoryCache>(MemoryCache::Options{}));
  Error e = data.ExecTx(Ctx(), [&](const Ctx& ctx) {
    auto r = data.DB(ctx)->Exec(ctx, "INSERT INTO c (pid) VALUES (?)", {db::Value(int64_t{9})});
    return r.ok() ? Error() : r.error();
  });
  EXPECT_EQ(e.message(), dialect() == db::Dialect::kSqlite
                             ? "FOREIGN KEY constraint failed"
                             : "insert or update on table \"c\" violates foreign key constraint "
                               "\"c_pid_fkey\"");
  auto rows = h->Query(Ctx(), "SELECT COUNT(*) FROM c", {});
  ASSERT_TRUE(rows.ok()) << rows.error().message();
  EXPECT_EQ(rows->rows[0][0], db::Value(int64_t{0}));
}

// A use case that goes on after one of its statements failed, inside ExecTx, keeps the rest
// of its writes on every engine (PostgreSQL would otherwise refuse everything after the
// failure until the end of the transaction).
TEST_P(ExecTxTest, UseCaseGoesOnAfterAFailedStatement) {
  ASSERT_FALSE(Insert(Ctx(), 1));
  Error e = data_->ExecTx(Ctx(), [&](const Ctx& ctx) {
    EXPECT_FALSE(Insert(ctx, 2));
    Error clash = Insert(ctx, 1);
    EXPECT_EQ(clash.category(), ErrCategory::kUniqueViolation) << clash.message();
    return Insert(ctx, 3);
  });
  EXPECT_FALSE(e) << e.message();
  EXPECT_EQ(Rows(), (std::vector<int64_t>{1, 2, 3}));
}

// Two transactions that take the same two rows in opposite orders deadlock. The engine ends one
// of them; ExecTx runs that one again from its start, so both commit and each row is raised
// once per transaction. It does so whatever the use case makes of its savepoint's failure:
// answers a failure of its own in place of the driver's, or goes on and answers success (the
// engine had ended the transaction: on MySQL what followed would run committed one statement at
// a time, and the writes before the savepoint would be lost). It never runs the savepoint alone:
// the inner function runs exactly once per run of the outer one.
TEST_P(ExecTxTest, ADeadlockVictimIsRunAgainFromItsStart) {
  if (dialect() == db::Dialect::kSqlite) GTEST_SKIP() << "SQLite has one writer and no deadlock";
  ASSERT_TRUE(main_->Exec(Ctx(), "CREATE TABLE c (id BIGINT PRIMARY KEY, v BIGINT)", {}).ok());
  ASSERT_TRUE(main_->Exec(Ctx(), "INSERT INTO c VALUES (1, 0), (2, 0), (3, 0)", {}).ok());
  for (const bool goes_on : {false, true}) {
    SCOPED_TRACE(goes_on ? "goes on after the savepoint failed" : "answers its own failure");
    ASSERT_TRUE(main_->Exec(Ctx(), "UPDATE c SET v = 0", {}).ok());
    auto bump = [&](const Ctx& ctx, int64_t id) {
      auto r = data_->DB(ctx)->Exec(ctx, "UPDATE c SET v = v + 1 WHERE id = ?", {db::Value(id)});
      return r.ok() ? Error() : r.error();
    };
    std::atomic<int> runs{0}, inner_runs{0}, holding{0};
    Error results[2];
    auto take = [&](int64_t first, int64_t second, Error* result) {
      bool first_run = true;
      *result = data_->ExecTx(Ctx().WithTimeout(std::chrono::seconds(60)), [&](const Ctx& ctx) {
        ++runs;
        if (bump(ctx, first)) return Error::Status(500, "InternalServerErr", "服务器上发生了错误");
        if (first_run) {  // both hold their first row before either asks for its second
          first_run = false;
          ++holding;
          while (holding.load() < 2) std::this_thread::yield();
        }
        Error inner = data_->ExecTx(ctx, [&](const Ctx& sp) {
          ++inner_runs;
          return bump(sp, second);
        });
        if (!inner) return Error();
        if (!goes_on) return Error::Status(500, "InternalServerErr", "服务器上发生了错误");
        (void)bump(ctx, 3);  // a write after the failure, which must not outlive the run
        return Error();
      });
    };
    std::thread a(take, 1, 2, &results[0]);
    std::thread b(take, 2, 1, &results[1]);
    a.join();
    b.join();
    for (const Error& e : results) EXPECT_FALSE(e) << e.message();
    auto rows = main_->Query(Ctx(), "SELECT v FROM c ORDER BY id", {});
    ASSERT_TRUE(rows.ok()) << rows.error().message();
    EXPECT_EQ(rows->rows,
              (std::vector<std::vector<db::Value>>{
                  {db::Value(int64_t{2})}, {db::Value(int64_t{2})}, {db::Value(int64_t{0})}}));
    // The victim ran again. On a busy machine its second run may take its first row before the
    // winner takes the row it was waiting for, and the two meet once more: each meeting costs one
    // run more, within the runs a transaction has.
    EXPECT_GE(runs.load(), 3);
    EXPECT_LE(runs.load(), 2 * db::kConflictRuns);
    EXPECT_EQ(inner_runs.load(), runs.load());
  }
}

LR_ENGINE_SUITE(ExecTxTest);

}  // namespace
}  // namespace lr::data
