// Transactions of the query root: their own on the shared handle, savepoints inside a carried
// transaction, and what survives a failure or an exception.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "common/db/tx.h"
#include "internal/data/query/query.h"
#include "tests/unit/internal/data/query/test_db.h"

namespace lr::query {
namespace {

using testing::TestDb;

model::TestItem Item(std::string name) {
  model::TestItem it;
  it.name = std::move(name);
  return it;
}

// Inserts an item on the handle of the root it is given (the transaction's root inside
// Transaction). The tests' item table is no member of the root, so it is reached through the
// handle one of the root's query objects runs on.
Error Insert(const Query& q, const std::string& name) {
  model::TestItem it = Item(name);
  Handle h = q.Admin.WithContext(Ctx::Background()).handle();
  return TestItemDesc(h).WithContext(Ctx::Background()).Create(&it);
}

int64_t Count(TestDb& db) {
  return db.Int("SELECT COUNT(*) FROM t_test_item");
}

class TransactionTest : public testing::EngineCase {
 protected:
  TestDb db;
};

TEST_P(TransactionTest, CommitKeepsRollbackUndoesAndTheFailureComesBackUnchanged) {
  Query root = db.Q();
  Error ok = root.Transaction([&](const Query& tx) -> Error {
    model::Admin a;
    a.username = "one";
    a.password = "x";
    if (Error e = tx.Admin.WithContext(Ctx::Background()).Create(&a)) return e;
    a = model::Admin();
    a.username = "two";
    a.password = "x";
    return tx.Admin.WithContext(Ctx::Background()).Create(&a);
  });
  ASSERT_FALSE(ok) << ok.message();
  EXPECT_EQ(db.Int("SELECT COUNT(*) FROM t_admin"), 2);

  const Error mine = Error::Status(400, "MY_REASON", "my message");
  Error failed = root.Transaction([&](const Query& tx) -> Error {
    model::Admin a;
    a.username = "three";
    a.password = "x";
    if (Error e = tx.Admin.WithContext(Ctx::Background()).Create(&a)) return e;
    return mine;
  });
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed.code(), 400);
  EXPECT_EQ(failed.reason(), "MY_REASON");
  EXPECT_EQ(failed.message(), "my message");
  EXPECT_EQ(db.Int("SELECT COUNT(*) FROM t_admin"), 2);

  EXPECT_THROW(root.Transaction([&](const Query& tx) -> Error {
    model::Admin a;
    a.username = "four";
    a.password = "x";
    (void)tx.Admin.WithContext(Ctx::Background()).Create(&a);
    throw std::runtime_error("boom");
  }),
               std::runtime_error);
  EXPECT_EQ(db.Int("SELECT COUNT(*) FROM t_admin"), 2);

  // The root still works on its own handle afterwards.
  EXPECT_EQ(*root.Admin.WithContext(Ctx::Background()).Count(), 2);
}

TEST_P(TransactionTest, InsideACarriedTransactionItIsASavepoint) {
  auto outer = db.handle().Begin(Ctx::Background());
  ASSERT_TRUE(outer.ok()) << outer.error().message();
  db::Tx& tx = **outer;
  Handle in_tx(tx);
  ASSERT_FALSE(Insert(Use(tx), "before"));

  // A failing function undoes only its own writes.
  Error e = Use(tx).Transaction([&](const Query& sp) -> Error {
    if (Error err = Insert(sp, "inside")) return err;
    return Error::Plain("inner failure");
  });
  ASSERT_TRUE(e);
  EXPECT_EQ(e.message(), "inner failure");
  EXPECT_EQ(*TestItemDesc(in_tx).WithContext(Ctx::Background()).Count(), 1);

  // A succeeding one commits nothing by itself: other connections see nothing yet.
  ASSERT_FALSE(Use(tx).Transaction([&](const Query& sp) -> Error { return Insert(sp, "kept"); }));
  EXPECT_EQ(Count(db), 0);

  // A batch insert inside the transaction is a savepoint of its own as well.
  std::vector<model::TestItem> batch = {Item("x1"), Item("x2"), Item("before")};
  EXPECT_TRUE(TestItemDesc(in_tx).WithContext(Ctx::Background()).CreateInBatches(batch, 2));
  EXPECT_EQ(*TestItemDesc(in_tx).WithContext(Ctx::Background()).Count(), 2);

  ASSERT_FALSE(tx.Commit());
  EXPECT_EQ(Count(db), 2);
  EXPECT_EQ(db.Int("SELECT COUNT(*) FROM t_test_item WHERE f_name IN ('before', 'kept')"), 2);
}

TEST_P(TransactionTest, AnEnclosingRollbackUndoesTheSavepointsWrites) {
  {
    auto outer = db.handle().Begin(Ctx::Background());
    ASSERT_TRUE(outer.ok());
    ASSERT_FALSE(
        Use(**outer).Transaction([&](const Query& sp) -> Error { return Insert(sp, "inside"); }));
    ASSERT_FALSE((*outer)->Rollback());
  }
  EXPECT_EQ(Count(db), 0);
}

TEST_P(TransactionTest, TwoContextBindingsAreIndependent) {
  Query root = db.Q();
  Ctx a = Ctx::Background().WithTrace("trace-a", "span-a");
  Ctx b = Ctx::Background().WithTrace("trace-b", "span-b");
  QueryCtx qa = root.WithContext(a);
  QueryCtx qb = root.WithContext(b);
  EXPECT_EQ(qa.Video.ctx().trace_id(), "trace-a");
  EXPECT_EQ(qb.Video.ctx().trace_id(), "trace-b");
  EXPECT_EQ(qa.Admin.ctx().trace_id(), "trace-a");
  EXPECT_EQ(root.Video.WithContext(Ctx::Background()).ctx().trace_id(), "");
  EXPECT_TRUE(qa.Video.Find().ok());
}

}  // namespace

LR_ENGINE_SUITE(TransactionTest);

}  // namespace lr::query
