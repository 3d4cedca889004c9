// The person-category operations of the person repository, over the query root the repository
// works on (the context's transaction, else the main handle).
#pragma once

#include <cstdint>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/model/person_categ.h"
#include "internal/repo/person_repo.h"

namespace lr::query {
class Query;
}

namespace lr::data::personcateg {

Error Add(const query::Query& q, const Ctx& ctx, model::PersonCateg* categ);
Error Update(const query::Query& q, const Ctx& ctx, const model::PersonCateg& categ);
Error Delete(const query::Query& q, const Ctx& ctx, const std::vector<int64_t>& ids);
Result<std::vector<model::PersonCateg>> List(const query::Query& q, const Ctx& ctx,
                                             const repo::GetPersonCategCmd& cmd);
Result<int64_t> Count(const query::Query& q, const Ctx& ctx, int64_t categ_id, int64_t site_id);

}  // namespace lr::data::personcateg
