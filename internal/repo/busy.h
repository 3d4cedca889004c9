// A write that met another writer's lock and gave up: SQLite's "database is locked", a lock
// time-out or deadlock on PostgreSQL and MySQL (one that still lost after the transaction was
// run again).
#pragma once

#include "common/base/error.h"

namespace lr::repo {

inline bool IsBusy(const Error& err) {
  return err && (err.category() == ErrCategory::kBusy || err.category() == ErrCategory::kConflict);
}

}  // namespace lr::repo
