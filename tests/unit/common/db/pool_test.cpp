/*
 * Exercises the connection pool over real SQLite connections to one temporary file. A test
 * acquires a lease, uses the connection through it and gives it back by letting the lease go out
 * of scope; the pool's counters then show whether the connection was kept, closed or replaced. The
 * tests cover the idle and open limits, waiting, ageing, abandoned transactions and failed opens.
 */
#include "common/db/pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "common/db/sqlite_conn.h"
#include "tests/unit/common/db/temp_folder.h"
#include "tests/unit/support/wait.h"

namespace lr::db {
namespace {

using namespace std::chrono_literals;

// Zero for the open limit or the lifetime does not forbid connections or expire them at once:
// tests that pass zero still get connections and reuse them.
Pool::Limits Limits(int max_idle, int max_open, std::chrono::seconds lifetime = 0s) {
  Pool::Limits l;
  l.max_idle_conns = max_idle;
  l.max_open_conns = max_open;
  l.conn_max_lifetime = lifetime;
  return l;
}

class PoolTest : public ::testing::Test {
 protected:
  std::shared_ptr<Pool> MakePool(Pool::Limits limits,
                                 std::function<Pool::Clock::time_point()> now = {}) {
    // Each connection opens the same file, so they share data and locks. The opener holds this
    // fixture and needs it alive for as long as the pool opens connections.
    return Pool::Create([this]() { return SqliteConn::Open(dir_.File("p.db"), 5000ms); }, limits,
                        std::move(now));
  }

  lr::testing::TempFolder dir_;
};

TEST_F(PoolTest, IdleLimitDecidesWhetherConnectionsAreKept) {
  struct Case {
    int max_idle;
    int64_t opened_after_three_uses;
    int idle_after;
  };
  // With no idle place, each of the three uses opens a connection. With one or two places a single
  // connection serves all three, because each lease ends before the next Acquire.
  for (const Case tc : {Case{0, 3, 0}, Case{1, 1, 1}, Case{2, 1, 1}}) {
    SCOPED_TRACE(tc.max_idle);
    auto pool = MakePool(Limits(tc.max_idle, 0));
    for (int i = 0; i < 3; ++i) {
      auto lease = pool->Acquire(Ctx::Background());
      ASSERT_TRUE(lease.ok()) << lease.error().message();
      ASSERT_TRUE((*lease)->Query("SELECT 1", {}).ok());
    }
    const auto s = pool->stats();
    EXPECT_EQ(s.opened_total, tc.opened_after_three_uses);
    EXPECT_EQ(s.idle, tc.idle_after);
    EXPECT_EQ(s.open, tc.idle_after);  // nothing in use
  }
}

TEST_F(PoolTest, OpenLimitMakesAcquireWaitUntilTheDeadline) {
  auto pool = MakePool(Limits(1, 1));
  auto held = pool->Acquire(Ctx::Background());
  ASSERT_TRUE(held.ok());

  auto late = pool->Acquire(Ctx::Background().WithTimeout(20ms));
  ASSERT_FALSE(late.ok());
  EXPECT_EQ(late.error().message(), "context deadline exceeded");
  EXPECT_EQ(late.error().category(), ErrCategory::kBusy);
  // The waiter that gave up left no extra connection in the count.
  EXPECT_EQ(pool->stats().open, 1);
}

TEST_F(PoolTest, WaiterGetsTheConnectionOnceItComesBack) {
  // With 0 idle places the returned connection is closed and the waiter needs a new one in the
  // freed slot; with 1 it can take over the returned one.
  for (int max_idle : {0, 1}) {
    SCOPED_TRACE(max_idle);
    auto pool = MakePool(Limits(max_idle, 1));
    // Wrapped in an optional so that reset can give the lease back at a chosen moment.
    auto held = std::make_optional(pool->Acquire(Ctx::Background()));
    ASSERT_TRUE(held->ok());

    std::atomic<bool> got{false};
    std::thread waiter([&] {
      auto lease = pool->Acquire(Ctx::Background());  // no deadline: waits as long as it takes
      got = lease.ok() && (*lease)->Query("SELECT 1", {}).ok();
    });
    // Without this wait the check below could pass merely because the thread had not reached
    // Acquire yet.
    EXPECT_TRUE(lr::testing::WaitUntil([&] { return pool->stats().waiting > 0; }));
    EXPECT_FALSE(got);
    held.reset();
    waiter.join();
    EXPECT_TRUE(got);
    EXPECT_LE(pool->stats().open, 1);
  }
}

TEST_F(PoolTest, ConnectionsOlderThanTheirLifetimeAreReplaced) {
  std::atomic<int64_t> offset_s{0};
  const auto start = Pool::Clock::now();
  auto pool =
      MakePool(Limits(2, 0, 60s), [&] { return start + std::chrono::seconds(offset_s.load()); });
  { auto a = pool->Acquire(Ctx::Background()); }
  // 59 seconds is below the lifetime of 60, so the connection is reused; at exactly 60 it is
  // closed and a second one opened.
  offset_s = 59;
  { auto b = pool->Acquire(Ctx::Background()); }
  EXPECT_EQ(pool->stats().opened_total, 1);
  offset_s = 60;
  { auto c = pool->Acquire(Ctx::Background()); }
  EXPECT_EQ(pool->stats().opened_total, 2);
  EXPECT_EQ(pool->stats().closed_total, 1);
}

TEST_F(PoolTest, ConnectionLeftInATransactionIsNotReused) {
  auto pool = MakePool(Limits(2, 0));
  {
    auto lease = pool->Acquire(Ctx::Background());
    ASSERT_TRUE((*lease)->Exec("CREATE TABLE t (n)", {}).ok());
    ASSERT_TRUE((*lease)->Begin(true).ok());
    ASSERT_TRUE((*lease)->Exec("INSERT INTO t VALUES (1)", {}).ok());
  }  // handed back mid-transaction
  // There was room for two idle connections, so it was the open transaction that kept this one
  // out.
  EXPECT_EQ(pool->stats().idle, 0);
  auto next = pool->Acquire(Ctx::Background());
  ASSERT_TRUE(next.ok());
  EXPECT_EQ(pool->stats().opened_total, 2);
  auto rows = (*next)->Query("SELECT COUNT(*) FROM t", {});
  ASSERT_TRUE(rows.ok());
  EXPECT_EQ(rows->rows[0][0], Value(int64_t{0}));  // the abandoned write never landed
  // The write lock went with the closed connection.
  EXPECT_TRUE((*next)->Begin(true).ok());
  EXPECT_TRUE((*next)->Rollback().ok());
}

TEST_F(PoolTest, AConnectionOneThreadHandedBackServesAnother) {
  auto pool = MakePool(Limits(1, 1));
  std::thread([&] {
    auto lease = pool->Acquire(Ctx::Background());
    ASSERT_TRUE(lease.ok());
  }).join();
  // The limit is one, so this must be the connection the other thread used. The time limit turns a
  // lost connection into a failure instead of a hang.
  auto here = pool->Acquire(Ctx::Background().WithTimeout(5s));
  ASSERT_TRUE(here.ok()) << here.error().message();
  EXPECT_TRUE((*here)->Query("SELECT 1", {}).ok());
  EXPECT_EQ(pool->stats().opened_total, 1);
}

TEST_F(PoolTest, UnderSteadyLoadNoConnectionClosesOrOpensAgain) {
  constexpr int kLimit = 3;
  // With the idle limit equal to the open limit, a returned connection always has a place and need
  // not be closed.
  auto pool = MakePool(Limits(kLimit, kLimit));
  std::atomic<int> failed{0};
  std::atomic<int> in_use{0};
  std::atomic<int> most_in_use{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 12; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 300; ++i) {
        auto lease = pool->Acquire(Ctx::Background().WithTimeout(30s));
        if (!lease.ok()) {
          ADD_FAILURE() << "acquire: " << lease.error().message();
          ++failed;
          continue;
        }
        if (auto q = (*lease)->Query("SELECT 1", {}); !q.ok()) {
          ADD_FAILURE() << "query: " << q.error().message();
          ++failed;
          continue;
        }
        const int now = ++in_use;
        int seen = most_in_use.load();
        // Raises the maximum without a lock. A failed exchange loads the current value into seen:
        // if another thread stored 2 first, a thread with 3 tries again and one with 2 stops.
        while (now > seen && !most_in_use.compare_exchange_weak(seen, now)) {
        }
        // Counted down before the lease ends, so in_use never exceeds the number of leases held.
        --in_use;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failed.load(), 0);
  EXPECT_LE(most_in_use.load(), kLimit);
  const auto s = pool->stats();
  EXPECT_LE(s.opened_total, kLimit);
  EXPECT_EQ(s.closed_total, 0);
  EXPECT_EQ(s.open, s.idle);
  EXPECT_EQ(s.waiting, 0);
}

TEST_F(PoolTest, FailedOpenFreesItsSlot) {
  auto pool = Pool::Create([]() -> Result<std::unique_ptr<Conn>> { return Error::Plain("down"); },
                           Limits(1, 1));
  // If the first failure kept the only slot, the second Acquire would wait out its second and
  // report the deadline.
  for (int i = 0; i < 2; ++i) {
    auto lease = pool->Acquire(Ctx::Background().WithTimeout(1s));
    ASSERT_FALSE(lease.ok());
    EXPECT_EQ(lease.error().message(), "down");  // not a time-out: the slot came back
  }
  EXPECT_EQ(pool->stats().open, 0);
}

}  // namespace
}  // namespace lr::db
