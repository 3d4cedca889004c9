#include "internal/data/ordered_scope.h"

namespace lr::data {

Error MoveWithin(const MoveSteps& steps, int64_t old_position, int64_t wanted) {
  if (old_position == wanted) return {};
  auto highest = steps.highest();
  if (!highest.ok()) return highest.TakeError();
  if (wanted > *highest) wanted = *highest;
  // Clamped back to the old place, both ranges are empty: no row shifts.
  if (wanted > old_position) {
    if (Error e = steps.shift(old_position + 1, wanted, -1)) return e;
  } else if (wanted < old_position) {
    if (Error e = steps.shift(wanted, old_position - 1, +1)) return e;
  }
  return steps.place(wanted);
}

}  // namespace lr::data
