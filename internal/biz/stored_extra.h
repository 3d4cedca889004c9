// The popularity record an update builds on: an item may have none yet, which is not a failure.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/repo/extra_repo.h"
#include "internal/repo/not_found.h"

namespace lr::biz {

inline Result<std::optional<model::Extra>> FindExtra(const Ctx& ctx, const repo::ExtraRepo& extra,
                                                     int64_t res_id) {
  auto row = extra.GetExtra(ctx, res_id);
  if (row.ok()) return std::optional<model::Extra>(std::move(*row));
  if (repo::IsNotFound(row.error())) return std::optional<model::Extra>();
  return row.TakeError();
}

// The stored total (0 without a record) plus what this update adds.
inline int64_t UpdatedPopularity(const std::optional<model::Extra>& stored, int64_t added) {
  return (stored ? stored->pop_total : 0) + added;
}

}  // namespace lr::biz
