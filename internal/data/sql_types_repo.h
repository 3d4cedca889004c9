// The type repository over the data-layer root.
#pragma once

#include <cstdint>
#include <memory>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/data/data.h"
#include "internal/model/types.h"
#include "internal/repo/types_repo.h"

namespace lr::query {
class Query;
}

namespace lr::data {

// One instance is made at start-up and shared by the video, atlas and article use cases.
std::shared_ptr<repo::TypesRepo> NewTypesRepo(std::shared_ptr<const Data> data);

// The highest position among the live types of the row's category (site and module are not
// compared); 0 when none. The read's failure is returned unlogged.
Result<int64_t> GetTypesMaxOrder(const query::Query& q, const Ctx& ctx, const model::Types& row);

}  // namespace lr::data
