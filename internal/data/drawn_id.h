// Rows keyed by a drawn ten-digit id. The ten digits of a draw repeat now and then (after a
// restart above all), so an insert that meets a row already holding its id draws again.
#pragma once

#include <cstdint>
#include <functional>

#include "common/base/error.h"

namespace lr::data {

inline constexpr int kIdDraws = 5;

// attempt(id) inserts the row under id, undoing itself when it fails (a transaction of its own
// or a savepoint); taken(id) tells whether a row, live or deleted, holds id. A unique failure
// while the id is free belongs to another index and comes back at once, as does any other
// failure; after kIdDraws taken ids the last failure comes back.
Error InsertWithDrawnId(const std::function<Error(int64_t id)>& attempt,
                        const std::function<bool(int64_t id)>& taken,
                        const std::function<int64_t()>& draw);
// The same with the process's generator.
Error InsertWithDrawnId(const std::function<Error(int64_t id)>& attempt,
                        const std::function<bool(int64_t id)>& taken);

}  // namespace lr::data
