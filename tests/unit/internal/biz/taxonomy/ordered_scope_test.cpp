// The ordered-scope rule: the move steps on their own (which ranges shift, when nothing runs,
// which failure stops what), and the query-layer scope on every engine over a site's areas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/data/ordered_scope.h"
#include "internal/data/query/query.h"
#include "tests/unit/support/engine_fixture.h"

namespace lr::data {
namespace {

// Records the steps a move runs.
struct StepLog {
  int64_t highest = 6;
  Error highest_err{};
  Error shift_err{};
  std::vector<std::string> calls;

  MoveSteps Steps() {
    MoveSteps s;
    s.highest = [this]() -> Result<int64_t> {
      calls.push_back("highest");
      if (highest_err) return highest_err;
      return highest;
    };
    s.shift = [this](int64_t from, int64_t to, int64_t delta) -> Error {
      calls.push_back("shift " + std::to_string(from) + ".." + std::to_string(to) + " " +
                      std::to_string(delta));
      return shift_err;
    };
    s.place = [this](int64_t pos) -> Error {
      calls.push_back("place " + std::to_string(pos));
      return {};
    };
    return s;
  }
};

TEST(MoveWithinTest, ShiftsTheRowsBetweenTheTwoPlaces) {
  struct Case {
    const char* name;
    int64_t old_pos, wanted;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {"down", 2, 5, {"highest", "shift 3..5 -1", "place 5"}},
      {"up", 5, 2, {"highest", "shift 2..4 1", "place 2"}},
      {"past the end", 2, 99, {"highest", "shift 3..6 -1", "place 6"}},
      {"the last past the end", 6, 99, {"highest", "place 6"}},
      {"to the own place, even past the end", 4, 4, {}},
      {"to the top", 6, 1, {"highest", "shift 1..5 1", "place 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StepLog log;
    EXPECT_FALSE(MoveWithin(log.Steps(), c.old_pos, c.wanted));
    EXPECT_EQ(log.calls, c.calls);
  }
}

TEST(MoveWithinTest, TheEqualityTestComesBeforeTheClamp) {
  // At 6 of 6, a move to 7 is no move to the own place: the clamp runs and places at 6.
  StepLog log;
  EXPECT_FALSE(MoveWithin(log.Steps(), 6, 7));
  EXPECT_EQ(log.calls, (std::vector<std::string>{"highest", "place 6"}));
}

TEST(MoveWithinTest, AFailedStepStopsTheMove) {
  StepLog no_highest;
  no_highest.highest_err = Error::Plain("read failed");
  Error e = MoveWithin(no_highest.Steps(), 2, 5);
  EXPECT_EQ(e.message(), "read failed");
  EXPECT_EQ(no_highest.calls, (std::vector<std::string>{"highest"}));

  StepLog no_shift;
  no_shift.shift_err = Error::Plain("write failed");
  e = MoveWithin(no_shift.Steps(), 2, 5);
  EXPECT_EQ(e.message(), "write failed");
  EXPECT_EQ(no_shift.calls, (std::vector<std::string>{"highest", "shift 3..5 -1"}));
}

// The scope over real rows: the areas of one site.
class OrderedScopeTest : public lr::testing::EngineFixture {
 protected:
  static constexpr int64_t kSite = 7;

  // Areas "a1".."aN" of kSite at positions 1..N, update time 100, plus rows the scope must not
  // see: another site's area and a deleted one, both at position 3.
  void Seed(int n) {
    for (int i = 1; i <= n; ++i) Insert(100 + i, "a" + std::to_string(i), i, kSite, 0);
    Insert(900, "other site", 3, kSite + 1, 0);
    Insert(901, "deleted", 3, kSite, 55);
  }
  void Insert(int64_t id, const std::string& name, int64_t order, int64_t site, int64_t deleted) {
    Exec(
        "INSERT INTO t_video_area (f_id, f_name, f_order, f_site_id, f_created_at, f_updated_at, "
        "f_deleted_at) VALUES (?, ?, ?, ?, 100, 100, ?)",
        {db::Value(id), db::Value(name), db::Value(order), db::Value(site), db::Value(deleted)});
  }
  int64_t OrderOf(int64_t id) {
    return Int("SELECT f_order FROM t_video_area WHERE f_id = ?", {db::Value(id)});
  }
  int64_t StampOf(int64_t id) {
    return Int("SELECT f_updated_at FROM t_video_area WHERE f_id = ?", {db::Value(id)});
  }
  std::vector<int64_t> Orders(int n) {
    std::vector<int64_t> out;
    for (int i = 1; i <= n; ++i) out.push_back(OrderOf(100 + i));
    return out;
  }

  OrderedScope<model::VideoArea> Scope(const query::Query& q, int64_t site = kSite) {
    return {q.VideoArea.WithContext(Ctx()).Where(q.VideoArea.SiteID.Eq(site)), q.VideoArea.Order};
  }
  Error Move(int64_t id, int64_t wanted) {
    auto q = query::Use(*data_->MainDB());
    return q.Transaction([&](const query::Query& tx) -> Error {
      return Scope(tx).Move(tx.VideoArea.WithContext(Ctx()).Where(tx.VideoArea.ID.Eq(id)),
                            OrderOf(id), wanted);
    });
  }
};

TEST_P(OrderedScopeTest, MovesShiftTheNeighboursOnly) {
  struct Case {
    const char* name;
    int64_t moved;  // the area at this position
    int64_t wanted;
    std::vector<int64_t> orders;  // of a1..a6 afterwards
    bool stamped;
  };
  const std::vector<Case> cases = {
      {"2 to 5", 2, 5, {1, 5, 2, 3, 4, 6}, true},   {"5 to 2", 5, 2, {1, 3, 4, 5, 2, 6}, true},
      {"2 to 99", 2, 99, {1, 6, 2, 3, 4, 5}, true}, {"6 to 99", 6, 99, {1, 2, 3, 4, 5, 6}, true},
      {"4 to 4", 4, 4, {1, 2, 3, 4, 5, 6}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Exec("DELETE FROM t_video_area");
    Seed(6);
    ASSERT_FALSE(Move(100 + c.moved, c.wanted));
    EXPECT_EQ(Orders(6), c.orders);
    for (int i = 1; i <= 6; ++i) {
      // The shifted rows keep their update time; the moved one is stamped.
      EXPECT_EQ(StampOf(100 + i) > 100, c.stamped && i == c.moved) << "a" << i;
    }
    EXPECT_EQ(OrderOf(900), 3);  // another site's row
    EXPECT_EQ(OrderOf(901), 3);  // a deleted row
  }
}

TEST_P(OrderedScopeTest, NewRowsGoAfterTheHighestLivePosition) {
  auto q = query::Use(*data_->MainDB());
  auto next = Scope(q).Next();
  ASSERT_TRUE(next.ok()) << next.error().message();
  EXPECT_EQ(*next, 1);  // an empty scope

  Seed(5);
  Exec("UPDATE t_video_area SET f_deleted_at = 9 WHERE f_id = 103");  // a gap stays a gap
  Insert(902, "deleted high", 40, kSite, 77);                         // deleted rows don't count
  Insert(903, "other high", 30, kSite + 1, 0);
  next = Scope(q).Next();
  ASSERT_TRUE(next.ok()) << next.error().message();
  EXPECT_EQ(*next, 6);
  auto highest = Scope(q, kSite + 1).Highest();
  ASSERT_TRUE(highest.ok());
  EXPECT_EQ(*highest, 30);
}

TEST_P(OrderedScopeTest, AFailedPlacementUndoesTheShiftInTheCallersTransaction) {
  Seed(6);
  auto q = query::Use(*data_->MainDB());
  Error e = q.Transaction([&](const query::Query& tx) -> Error {
    // The moved row's statement names a table that does not exist: the placement fails.
    auto broken = tx.VideoArea.Table("t_no_such_table").WithContext(Ctx());
    return Scope(tx).Move(broken.Where(tx.VideoArea.ID.Eq(int64_t{102})), 2, 5);
  });
  ASSERT_TRUE(e);
  EXPECT_EQ(Orders(6), (std::vector<int64_t>{1, 2, 3, 4, 5, 6}));
}

LR_ENGINE_SUITE(OrderedScopeTest);

}  // namespace
}  // namespace lr::data
