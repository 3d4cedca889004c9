// The popularity records (one per video, atlas, article, person and role: counted values and
// the operator's added values) and the day rows the popularity windows sum. Every operation
// works on the transaction the context carries, else on the main handle.
#pragma once

#include <cstdint>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/model/extra.h"

namespace lr::repo {

// Database failures come back unchanged after a warning line ("err" and the failure).
class ExtraRepo {
 public:
  virtual ~ExtraRepo() = default;

  // Inserts the row as given, zeros included, both times now; id 0 is numbered by the database.
  virtual Error AddExtra(const Ctx& ctx, const model::Extra& row) const = 0;
  // Soft-deletes every live record of the item.
  virtual Error DeleteExtra(const Ctx& ctx, int64_t res_id) const = 0;
  // The item's first live record in id order; the query layer's record-not-found (logged too)
  // when it has none.
  virtual Result<model::Extra> GetExtra(const Ctx& ctx, int64_t res_id) const = 0;
  // The sum of the item's live day rows created in [start, end) (Unix seconds), whatever their
  // module; 0 without rows.
  virtual Result<int64_t> GetPop(const Ctx& ctx, int64_t res_id, int64_t start,
                                 int64_t end) const = 0;
  // Writes the row's non-zero columns and the update time into the item's live records.
  virtual Error UpdateExtra(const Ctx& ctx, const model::Extra& row) const = 0;
  // Writes the thirteen added columns (compensation flag and every f_pop_add_*), zeros
  // included, and the update time into the item's live records; module and counted columns
  // stay. An item without a live record gets the row inserted as AddExtra does (that insert's
  // failure is not logged).
  virtual Error UpdateExtraAdd(const Ctx& ctx, const model::Extra& row) const = 0;
};

}  // namespace lr::repo
