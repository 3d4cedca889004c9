// The random draw of the video, atlas and article lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace lr::data::frontend {

// A uniform index below n (n > 0) from the process's one generator, which is seeded again from
// the clock (nanoseconds since the epoch) before every pick. Safe for concurrent callers: each
// seeding and pick happens under one lock. Not for secrets.
size_t DrawIndex(size_t n);

// Picks limit candidates (every one when limit is below 1 or not below their number), one at a
// time, each taken out of the remaining ones, which keep their order. Returns them in the order
// drawn.
template <class R>
std::vector<R> RandomPicks(std::vector<R> candidates, int64_t limit) {
  const size_t n = candidates.size();
  const size_t k = (limit < 1 || static_cast<size_t>(limit) >= n) ? n : static_cast<size_t>(limit);
  std::vector<R> picks;
  picks.reserve(k);
  for (size_t i = 0; i < k; ++i) {
    const size_t at = DrawIndex(candidates.size());
    picks.push_back(std::move(candidates[at]));
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return picks;
}

}  // namespace lr::data::frontend
