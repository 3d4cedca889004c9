// The database lease on every engine: one holder at a time among the connections of one
// database, the next holder once the first gives it up (its connection back in the pool must not
// keep the lock), and always the holder on SQLite, which one process has to itself.
#include <gtest/gtest.h>

#include <memory>

#include "internal/data/sql_lease.h"
#include "tests/unit/support/engine_fixture.h"

namespace lr::data {
namespace {

class LeaseTest : public lr::testing::EngineFixture {};

TEST_P(LeaseTest, OneHolderAtATimeAndTheNextOnceItIsGivenUp) {
  const bool sqlite = engine() == db::Dialect::kSqlite;
  const Ctx ctx = Ctx::Background();
  auto a = NewLease(data_, "lr_test_lease");
  auto b = NewLease(data_, "lr_test_lease");
  auto other = NewLease(data_, "lr_test_other");
  ASSERT_TRUE(a->Hold(ctx));
  EXPECT_EQ(b->Hold(ctx), sqlite);
  EXPECT_TRUE(other->Hold(ctx));  // a lease of another name is no rival
  EXPECT_TRUE(a->Hold(ctx));      // the holder keeps it

  a->Release();
  EXPECT_TRUE(b->Hold(ctx));
  EXPECT_EQ(a->Hold(ctx), sqlite);
  b.reset();  // a holder that goes gives the lease up
  EXPECT_TRUE(a->Hold(ctx));
}

LR_ENGINE_SUITE(LeaseTest);

}  // namespace
}  // namespace lr::data
