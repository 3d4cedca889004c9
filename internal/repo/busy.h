// A write that met another writer's lock and gave up: SQLite's "database is locked", a lock
// time-out or deadlock on PostgreSQL and MySQL. The drivers mark all of them alike.
#pragma once

#include "common/base/error.h"

namespace lr::repo {

inline bool IsBusy(const Error& err) {
  return err && err.category() == ErrCategory::kBusy;
}

}  // namespace lr::repo
