// Small helpers the catalogue repositories share.
#pragma once

#include <chrono>
#include <cstdint>
#include <utility>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/log/log.h"
#include "internal/util/timeutil/date.h"

namespace lr::data {

// Writes a failure to the operations log as "err" and hands it back unchanged.
inline Error Logged(const Ctx& ctx, Error err) {
  if (err) lr::log::Warn(ctx, "err", err);
  return err;
}

// Creates *row in the table, stamped as made and changed now; a failure is logged.
template <class Table, class Row>
Error CreateStamped(const Ctx& ctx, const Table& table, Row* row) {
  const int64_t now = util::NowUnix();
  row->created_at = now;
  row->updated_at = now;
  return Logged(ctx, table.WithContext(ctx).Create(row));
}

}  // namespace lr::data
