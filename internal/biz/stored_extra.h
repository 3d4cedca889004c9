// The popularity record a form writes, and the one an update builds on: an item may have none
// yet, which is not a failure.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/catalogue_rules.h"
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

// What a form adds to the popularity: its added total, when it says it is compensated.
inline int64_t AddedPopularity(const model::Extra& sent) {
  return sent.pop_compensated == constant::kCompensated ? sent.pop_add_total : 0;
}

// The record a form writes for its item: the flag and the counts as sent, the star in tenths.
inline model::Extra FormExtra(model::Extra sent, int64_t res_id, int32_t module, int32_t star) {
  sent.res_id = res_id;
  sent.module = module;
  sent.pop_add_star = star;
  return sent;
}

// The stored total (0 without a record) plus what this update adds.
inline int64_t UpdatedPopularity(const std::optional<model::Extra>& stored, int64_t added) {
  return (stored ? stored->pop_total : 0) + added;
}

}  // namespace lr::biz
