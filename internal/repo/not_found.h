// The one failure the use cases tell apart from the others: a single-row read that found no row.
#pragma once

#include "common/base/error.h"

namespace lr::repo {

// True when a repository's single-row read answered "record not found"; false for success and
// for every other failure.
inline bool IsNotFound(const Error& err) {
  return err && err.category() == ErrCategory::kNotFound;
}

}  // namespace lr::repo
