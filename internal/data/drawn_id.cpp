/*
 * Retries an insert under fresh ids until one holds or the failure has another cause; the short
 * form only supplies the generator.
 */
#include "internal/data/drawn_id.h"

#include "internal/util/id/id10.h"
#include "internal/util/sqlutil/unique_err.h"

namespace lr::data {

Error InsertWithDrawnId(const std::function<Error(int64_t id)>& attempt,
                        const std::function<bool(int64_t id)>& taken,
                        const std::function<int64_t()>& draw) {
  Error last;
  for (int i = 0; i < kIdDraws; ++i) {
    const int64_t id = draw();
    last = attempt(id);
    // The order matters: taken is asked only after a unique failure, so a success returns without
    // a lookup.
    if (!util::IsUniqueErr(last) || !taken(id)) return last;
  }
  return last;
}

Error InsertWithDrawnId(const std::function<Error(int64_t id)>& attempt,
                        const std::function<bool(int64_t id)>& taken) {
  return InsertWithDrawnId(attempt, taken, [] { return util::GenerateId10(); });
}

}  // namespace lr::data
