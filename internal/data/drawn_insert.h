// Inserts keyed by drawn ten-digit identifiers. Another process (or this one before a restart)
// may have stored a row under the same key, so a clash on the key draws again; each attempt runs
// in a savepoint of the context's transaction (or a transaction of its own), so that a clash
// leaves the request's transaction usable and its other rows go on under the key that held.
#pragma once

#include <cstdint>
#include <span>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "internal/data/data.h"
#include "internal/data/query/query.h"
#include "internal/util/id/drawn_ids.h"

namespace lr::data {

// The failure once every draw met a stored key: our own words, never the engine's clash text.
inline Error DrawsExhausted(const Error& clash) {
  Error e = Error::Plain("no free identifier was drawn for the new row");
  e.WithCause(clash.message());
  return e;
}

// Writes *row under row->id (0: a fresh draw) with write(q, row) on the query root q of a
// savepoint; the default write creates the row in pick(q). While the attempt fails on a unique
// index and the key is held by a stored row (live or deleted), row->id is drawn again. A unique
// violation on another column comes back as it is. *row ends with the key it was stored under.
template <class R, class Pick, class Write>
Error InsertDrawn(const Data& data, const Ctx& ctx, R* row, const Pick& pick, const Write& write) {
  const int64_t own = row->id;
  bool first = true;
  auto draw = [&]() -> int64_t {
    const bool keep = first && own != 0;
    first = false;
    return keep ? own : util::GenerateId10();
  };
  bool held = false;
  auto taken = [&](int64_t id) {
    auto q = query::Use(data.DB(ctx));
    const auto& t = pick(q);
    auto n = t.WithContext(ctx).Unscoped().Where(t.ID.Eq(id)).Count();
    held = n.ok() && *n > 0;
    return held;
  };
  Error err = util::InsertWithDrawnId(
      [&](int64_t id) {
        row->id = id;
        return query::Use(data.DB(ctx)).Transaction([&](const query::Query& sp) -> Error {
          return write(sp, row);
        });
      },
      taken, draw);
  if (util::IsUniqueErr(err) && held) return DrawsExhausted(err);
  return err;
}

template <class R, class Pick>
Error InsertDrawn(const Data& data, const Ctx& ctx, R* row, const Pick& pick) {
  return InsertDrawn(data, ctx, row, pick, [&](const query::Query& sp, R* r) {
    return pick(sp).WithContext(ctx).Create(r);
  });
}

// Several rows in one statement, each keyed by a fresh draw; the whole statement is drawn again
// while it meets a unique index (these tables have no unique column but the key).
template <class R, class Pick>
Error InsertDrawnRows(const Data& data, const Ctx& ctx, std::span<R> rows, const Pick& pick) {
  if (rows.empty()) return Error();
  Error err = util::WithDrawnIds([&](const auto& draw) -> Error {
    for (R& r : rows) r.id = draw();
    return query::Use(data.DB(ctx)).Transaction([&](const query::Query& sp) -> Error {
      return pick(sp).WithContext(ctx).Create(rows);
    });
  });
  if (util::IsUniqueErr(err)) return DrawsExhausted(err);
  return err;
}

}  // namespace lr::data
