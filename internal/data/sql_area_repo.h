// The area repository over the data-layer root.
#pragma once

#include <cstdint>
#include <memory>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/data/data.h"
#include "internal/model/video_area.h"
#include "internal/repo/area_repo.h"

namespace lr::query {
class Query;
}

namespace lr::data {

// One instance is made at start-up and held by the video use case.
std::shared_ptr<repo::AreaRepo> NewAreaRepo(std::shared_ptr<const Data> data);

// The highest position among the live areas of the row's site; 0 when none. The read's failure
// comes back unlogged.
Result<int64_t> GetAreaMaxOrder(const query::Query& q, const Ctx& ctx, const model::VideoArea& row);

}  // namespace lr::data
