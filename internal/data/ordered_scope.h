// Manually ordered rows: a scope (a site's areas, a site and module's albums, an album's members,
// ...) whose live rows each hold a position counted from 1 in one integer column. A new row goes
// after the highest position; a move shifts the rows between the old and the new place by one;
// a delete leaves a gap that nothing closes.
//
//   OrderedScope scope(tx.VideoArea.WithContext(ctx).Where(tx.VideoArea.SiteID.Eq(site)),
//                      tx.VideoArea.Order);
//   auto next = scope.Next();                                   // highest + 1
//   Error e = scope.Move(tx.VideoArea.WithContext(ctx).Where(tx.VideoArea.ID.Eq(id)),
//                        stored.order, wanted);
//
// Nothing here opens a transaction: run a move inside the caller's, so the read of the highest
// position and the writes that depend on it are one unit.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/data/query/table_do.h"
#include "internal/data/repo_util.h"

namespace lr::data {

// The steps of a move, over any storage.
struct MoveSteps {
  // The scope's highest position, 0 when it is empty.
  std::function<Result<int64_t>()> highest;
  // Every row of the scope with from <= position <= to gets position + delta; the rows keep
  // their update time.
  std::function<Error(int64_t from, int64_t to, int64_t delta)> shift;
  // The moved row takes the position (its update time is refreshed).
  std::function<Error(int64_t position)> place;
};

// Moves a row from old_position to wanted: nothing at all when the two are equal (checked
// before the clamp); a wanted position past the highest becomes the highest; the rows in
// (old, wanted] move up by one, or those in [wanted, old) down by one; then the row is placed.
// The first failing step's failure comes back and later steps do not run.
Error MoveWithin(const MoveSteps& steps, int64_t old_position, int64_t wanted);

// Which failures of a move the operations log gets (each owner logs its own steps).
struct MoveLogging {
  bool highest = false;
  bool shift = false;
  bool place = false;
};

// One scope over the query layer: rows selects the scope's live rows (bound to the context and
// to the transaction the caller works in), order is their position column.
template <class R>
class OrderedScope {
 public:
  OrderedScope(query::TableDo<R> rows, query::Column<int64_t> order)
      : rows_(std::move(rows)), order_(std::move(order)) {}

  // The highest position, 0 when the scope has no live row.
  Result<int64_t> Highest() const {
    std::optional<int64_t> max;
    if (Error e = rows_.Select(order_.Max()).Row().Scan(&max)) return e;
    return max.value_or(0);
  }

  // The position of a new row: the highest plus one.
  Result<int64_t> Next() const {
    auto max = Highest();
    if (!max.ok()) return max.TakeError();
    return *max + 1;
  }

  // Moves the row that moved selects (a row of this scope, at old_position) to wanted, as
  // MoveWithin says.
  Error Move(const query::TableDo<R>& moved, int64_t old_position, int64_t wanted,
             MoveLogging logging = {}) const {
    const Ctx& ctx = rows_.ctx();
    MoveSteps steps;
    steps.highest = [&]() -> Result<int64_t> {
      auto max = Highest();
      if (!max.ok() && logging.highest) return Logged(ctx, max.TakeError());
      return max;
    };
    steps.shift = [&](int64_t from, int64_t to, int64_t delta) -> Error {
      Error e = rows_.Where(order_.Gte(from), order_.Lte(to))
                    .UpdateColumn(order_, delta < 0 ? order_.Sub(-delta) : order_.Add(delta))
                    .error;
      return logging.shift ? Logged(ctx, std::move(e)) : e;
    };
    steps.place = [&](int64_t position) -> Error {
      Error e = moved.Update(order_, position).error;
      return logging.place ? Logged(ctx, std::move(e)) : e;
    };
    return MoveWithin(steps, old_position, wanted);
  }

 private:
  query::TableDo<R> rows_;
  query::Column<int64_t> order_;
};

}  // namespace lr::data
