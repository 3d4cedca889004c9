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
// violation, at most kIdDraws times. Returns the last run's result.
template <class Write, class Draw = int64_t (*)()>
Error WithDrawnIds(const Write& write, const Draw& draw = &GenerateId10) {
  Error err;
  for (int attempt = 0; attempt < kIdDraws; ++attempt) {
    err = write(draw);
    if (!IsUniqueErr(err)) return err;
  }
  return err;
}

}  // namespace lr::util
