// Writes keyed by drawn ten-digit identifiers. A draw can meet a stored row's key (one written
// by another process, or by this one before a restart), so such a write runs again under fresh
// draws. Every layer that writes new rows draws through WithDrawnIds.
#pragma once

#include <cstdint>
#include <functional>

#include "common/base/error.h"
#include "internal/util/id/id10.h"
#include "internal/util/sqlutil/unique_err.h"

namespace lr::util {

// How many times a write is tried before it fails.
inline constexpr int kIdDraws = 5;

// The failure once every run met a stored key: our own words, never the engine's clash text, so
// that no caller takes it for a clash on another unique column (a name already in use).
inline Error DrawsExhausted(const Error& clash) {
  Error e = Error::Plain("no free identifier was drawn for the new row");
  e.WithCause(clash.message());
  return e;
}

// The row's own id on the first draw when it has one, fresh draws after it.
class OwnIdFirst {
 public:
  explicit OwnIdFirst(int64_t own) : own_(own) {}
  int64_t operator()() {
    const bool keep = !used_ && own_ != 0;
    used_ = true;
    return keep ? own_ : GenerateId10();
  }

 private:
  int64_t own_;
  bool used_ = false;
};

struct IdDraws {
  // Whether a stored row, live or deleted, holds the id (the table's primary key). When set, a
  // unique violation while the run's last drawn id is free belongs to another index and comes
  // back at once. Unset: the key is the row's only unique index, so every unique violation is a
  // clash on it.
  std::function<bool(int64_t)> held{};
  std::function<int64_t()> draw = &GenerateId10;
  // Called before each new run, so that the draws jump past the stored run they met instead of
  // walking through it.
  std::function<void()> leave_run = &LeaveId10Run;
};

// Runs write(draw), which keys each new row with draw(), until a run meets no clash on a drawn
// key, at most kIdDraws times. Any other failure comes back at once. Inside a transaction each
// run must undo itself when it fails (a savepoint): on PostgreSQL a failed statement spoils the
// rest.
template <class Write>
Error WithDrawnIds(const Write& write, const IdDraws& how = {}) {
  Error err;
  for (int run = 0; run < kIdDraws; ++run) {
    if (run > 0) how.leave_run();
    int64_t last = 0;
    err = write([&] { return last = how.draw(); });
    if (!IsUniqueErr(err)) return err;
    // A clash the engine names on the primary key needs no check: on MariaDB the check reads the
    // transaction's REPEATABLE READ snapshot, blind to a row another process committed since,
    // and a locking read instead would gap-lock the table's inserts when the id is free.
    if (how.held && !IsPrimaryKeyClash(err) && !how.held(last)) return err;
  }
  return DrawsExhausted(err);
}

}  // namespace lr::util
