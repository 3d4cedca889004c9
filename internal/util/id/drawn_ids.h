// Writes keyed by drawn ten-digit identifiers. A draw can meet a stored row's key (one written
// by another process, or by this one before a restart), so such a write runs again under fresh
// draws.
#pragma once

#include <cstdint>

#include "common/base/error.h"
#include "internal/util/id/id10.h"
#include "internal/util/sqlutil/unique_err.h"

namespace lr::util {

// How many times a write is tried before its clash is returned.
inline constexpr int kIdDraws = 5;

// Runs write(draw), which keys each new row with draw(), until a run meets no unique
// violation, at most kIdDraws times, calling leave_run() before each new run so that the draws
// jump past the stored run they met instead of walking through it. Returns the last run's
// result. Inside a transaction each run must undo itself when it fails (a savepoint): on
// PostgreSQL a failed statement spoils the rest.
template <class Write, class Draw = int64_t (*)(), class Leave = void (*)()>
Error WithDrawnIds(const Write& write, const Draw& draw = &GenerateId10,
                   const Leave& leave_run = &LeaveId10Run) {
  Error err;
  for (int attempt = 0; attempt < kIdDraws; ++attempt) {
    if (attempt > 0) leave_run();
    err = write(draw);
    if (!IsUniqueErr(err)) return err;
  }
  return err;
}

// For a row whose other columns are unique too: attempt(id) inserts the row under id, undoing
// itself when it fails; taken(id) tells whether a row, live or deleted, holds id. A unique
// violation while the id is free belongs to another index and comes back at once, as does any
// other failure; after kIdDraws taken ids the last failure comes back. Each draw after a taken
// one comes after leave_run(), as in WithDrawnIds.
template <class Attempt, class Taken, class Draw = int64_t (*)(), class Leave = void (*)()>
Error InsertWithDrawnId(const Attempt& attempt, const Taken& taken,
                        const Draw& draw = &GenerateId10, const Leave& leave_run = &LeaveId10Run) {
  Error last;
  for (int i = 0; i < kIdDraws; ++i) {
    if (i > 0) leave_run();
    const int64_t id = draw();
    last = attempt(id);
    if (!IsUniqueErr(last) || !taken(id)) return last;
  }
  return last;
}

}  // namespace lr::util
