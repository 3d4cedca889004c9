// Inserts keyed by drawn ids (util::WithDrawnIds): the query layer's part, each attempt in a
// savepoint of the context's transaction (or a transaction of its own), so that a clash leaves
// the request's transaction usable and its other rows go on under the key that held.
#pragma once

#include <cstdint>
#include <span>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "internal/data/data.h"
#include "internal/data/query/query.h"
#include "internal/util/id/drawn_ids.h"

namespace lr::data {

// Writes *row under row->id (0: a fresh draw) with write(q, row) on the query root q of a
// savepoint; the default write creates the row in pick(q). A unique violation while no stored
// row (live or deleted) holds the key belongs to another column and comes back as it is. *row
// ends with the key it was stored under.
template <class R, class Pick, class Write>
Error InsertDrawn(const Data& data, const Ctx& ctx, R* row, const Pick& pick, const Write& write) {
  auto held = [&](int64_t id) {
    auto q = query::Use(data.DB(ctx));
    const auto& t = pick(q);
    auto n = t.WithContext(ctx).Unscoped().Where(t.ID.Eq(id)).Count();
    return n.ok() && *n > 0;
  };
  return util::WithDrawnIds(
      [&](const auto& draw) {
        row->id = draw();
        return query::Use(data.DB(ctx)).Transaction([&](const query::Query& sp) -> Error {
          return write(sp, row);
        });
      },
      {.held = held, .draw = util::OwnIdFirst(row->id)});
}

template <class R, class Pick>
Error InsertDrawn(const Data& data, const Ctx& ctx, R* row, const Pick& pick) {
  return InsertDrawn(data, ctx, row, pick, [&](const query::Query& sp, R* r) {
    return pick(sp).WithContext(ctx).Create(r);
  });
}

// Several rows in one statement, each keyed by a fresh draw (these tables have no unique column
// but the key).
template <class R, class Pick>
Error InsertDrawnRows(const Data& data, const Ctx& ctx, std::span<R> rows, const Pick& pick) {
  if (rows.empty()) return Error();
  return util::WithDrawnIds([&](const auto& draw) -> Error {
    for (R& r : rows) r.id = draw();
    return query::Use(data.DB(ctx)).Transaction([&](const query::Query& sp) -> Error {
      return pick(sp).WithContext(ctx).Create(rows);
    });
  });
}

}  // namespace lr::data
