// How often and how long a transaction that lost a conflict is run again.
#include "common/db/conflict_retry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace lr::db {
namespace {

Error Conflict() {
  return Error::Plain("deadlock detected", ErrCategory::kConflict);
}

// Two things cause another run: an error of the conflict category, or the conflict flag beside
// some other error. The flag covers a use case that turned the engine's conflict into its own
// failure.
TEST(ConflictRetryTest, RunsAgainOnlyWhileTheEngineEndedTheRunOverAConflict) {
  struct Case {
    const char* name;
    std::vector<TxRun> runs;  // what each run comes to; the last one repeats
    int want_runs;
    const char* want_message;  // "" for success
  } cases[] = {
      {"success at once", {{}}, 1, ""},
      {"a conflict, then success", {{Conflict()}, {}}, 2, ""},
      {"the use case's own failure over a conflict",
       {{Error::Status(500, "InternalServerErr", "服务器上发生了错误"), true}, {}},
       2,
       ""},
      {"another failure is not run again", {{Error::Plain("syntax error")}}, 1, "syntax error"},
      {"busy is not run again",
       {{Error::Plain("database is locked", ErrCategory::kBusy)}},
       1,
       "database is locked"},
      {"a unique violation is not run again",
       {{Error::Plain("duplicate", ErrCategory::kUniqueViolation)}},
       1,
       "duplicate"},
      {"conflicts every time: the last one comes back",
       {{Conflict()}},
       kConflictRuns,
       "deadlock detected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int made = 0;
    Error e = RunAgainOnConflict(Ctx(), [&] {
      // The index stops at the last entry. With {conflict, success}, run 1 reads entry 0 and run 2
      // entry 1; with a single conflict, each run reads entry 0 until the limit is reached.
      const TxRun& r = c.runs[std::min<size_t>(made, c.runs.size() - 1)];
      ++made;
      return TxRun{r.err, r.conflict};
    });
    EXPECT_EQ(made, c.want_runs);
    EXPECT_EQ(e.message(), c.want_message);
  }
}

TEST(ConflictRetryTest, PausesAreShortRandomAndGrow) {
  for (int run = 2; run <= kConflictRuns; ++run) {
    // The range doubles with each run: 1 to 2 before run 2, 2 to 4 before run 3, 4 to 8 before run
    // 4.
    const int step = 1 << (run - 2);
    // The pause is random, so many draws are checked against both bounds.
    for (int i = 0; i < 200; ++i) {
      const auto pause = ConflictPause(run).count();
      ASSERT_GE(pause, step) << run;
      ASSERT_LE(pause, 2 * step) << run;
    }
  }
}

// No run starts that its pause would push past the context's deadline.
TEST(ConflictRetryTest, ADeadlineStopsTheRuns) {
  int made = 0;
  const Ctx ctx = Ctx().WithTimeout(std::chrono::milliseconds(1));
  Error e = RunAgainOnConflict(ctx, [&] {
    ++made;
    return TxRun{Conflict(), true};
  });
  EXPECT_EQ(made, 1);
  // The caller gets the conflict that ended the last run, not a deadline error.
  EXPECT_EQ(e.category(), ErrCategory::kConflict);
}

}  // namespace
}  // namespace lr::db
