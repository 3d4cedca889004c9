/*
 * Runs a whole transaction again after a conflict, at most kConflictRuns times, sleeping a random
 * and growing pause between runs unless that pause would reach the context's deadline.
 */
#include "common/db/conflict_retry.h"

#include <random>
#include <thread>

namespace lr::db {

std::chrono::milliseconds ConflictPause(int run) {
  thread_local std::minstd_rand rng{std::random_device{}()};
  // 1-2 ms before the second run, then twice as long each time.
  const int step = run < 2 ? 1 : 1 << (run - 2);
  // Both bounds are included: run 3 has step 2 and waits 2 to 4 ms, run 5 has step 8 and waits 8
  // to 16 ms.
  std::uniform_int_distribution<int> pick(step, 2 * step);
  return std::chrono::milliseconds(pick(rng));
}

Error RunAgainOnConflict(const Ctx& ctx, const std::function<TxRun()>& once) {
  TxRun last;
  for (int run = 1; run <= kConflictRuns; ++run) {
    if (run > 1) {
      const auto pause = ConflictPause(run);
      if (const auto deadline = ctx.deadline();
          deadline && Ctx::Clock::now() + pause >= *deadline) {
        // last still holds the previous run's conflict, which the caller then gets.
        break;
      }
      std::this_thread::sleep_for(pause);
    }
    last = once();
    if (!last.err || !(last.conflict || last.err.category() == ErrCategory::kConflict)) break;
  }
  return std::move(last.err);
}

}  // namespace lr::db
