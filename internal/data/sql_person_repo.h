// The person repository over the data-layer root.
#pragma once

#include <cstdint>
#include <memory>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/data/data.h"
#include "internal/model/person_categ.h"
#include "internal/repo/person_repo.h"

namespace lr::query {
class Query;
}

namespace lr::data {

// One instance is made at start-up and shared by the catalogue and the collection engine.
std::shared_ptr<repo::PersonRepo> NewPersonRepo(std::shared_ptr<const Data> data);

// The highest position among the live person categories of the row's site; 0 when none. A
// failure is logged and returned.
Result<int64_t> GetPersonCategMaxOrder(const query::Query& q, const Ctx& ctx,
                                       const model::PersonCateg& row);

}  // namespace lr::data
