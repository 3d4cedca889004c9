// Transactions the engine ends to settle a conflict with another (a deadlock victim, a
// serialization failure) usually succeed when run again from their start; most such conflicts
// are two writers meeting by chance. Used by every place that runs a whole transaction.
#pragma once

#include <chrono>
#include <functional>

#include "common/base/ctx.h"
#include "common/base/error.h"

namespace lr::db {

// How many times a transaction is run at most, the first run included.
inline constexpr int kConflictRuns = 5;

// What one run of a whole transaction came to: its failure (none: committed), and whether the
// engine ended it over a conflict, which the failure's category may no longer tell when the
// caller put a failure of its own in place of the driver's.
struct TxRun {
  Error err;
  bool conflict = false;
};

// The pause before run number `run` (2, 3, ...): a few milliseconds, random so that two
// transactions that met do not meet again in step, growing with each run.
std::chrono::milliseconds ConflictPause(int run);

// Calls once() until a run succeeds, fails for another reason than a conflict, or kConflictRuns
// runs have been made, pausing between runs; no run is started that the pause would push past
// the context's deadline. Returns the last run's failure. once must run the whole transaction:
// a savepoint cannot be run again on its own, the engine has ended its transaction.
Error RunAgainOnConflict(const Ctx& ctx, const std::function<TxRun()>& once);

}  // namespace lr::db
