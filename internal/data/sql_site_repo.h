// The site repository over the data-layer root.
#pragma once

#include <cstdint>
#include <memory>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/data/data.h"
#include "internal/repo/site_repo.h"

namespace lr::query {
class Query;
}

namespace lr::data {

// One instance is made at start-up and shared by the site use case, the collection engine and
// the platform's custom-content endpoint.
std::shared_ptr<repo::SiteRepo> NewSiteRepo(std::shared_ptr<const Data> data);

// The live items of the module's table (1 videos, 2 atlases, 3 articles) with that site and
// status. Another module: "getResCount err: invalid module: 4". Not logged.
Result<int64_t> GetResCount(const query::Query& q, const Ctx& ctx, int64_t site_id, int32_t module,
                            int32_t status);

}  // namespace lr::data
