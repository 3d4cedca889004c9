// The category repository over the data-layer root.
#pragma once

#include <cstdint>
#include <memory>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/data/data.h"
#include "internal/model/categ.h"
#include "internal/repo/categ_repo.h"

namespace lr::query {
class Query;
}

namespace lr::data {

// One instance is made at start-up and shared by the video, atlas and article use cases.
std::shared_ptr<repo::CategRepo> NewCategRepo(std::shared_ptr<const Data> data);

// The highest order among the live rows of the row's module: of the row's site when the row is
// top-level, else of its siblings under the same parent. 0 when none; the read's failure is
// returned unlogged.
Result<int64_t> GetCategMaxOrder(const query::Query& q, const Ctx& ctx, const model::Categ& row);

}  // namespace lr::data
