// The video lists that a link table filters (types, persons, albums): their page is chosen and
// sorted over narrow rows (the id and the sort value), and only the page's own rows are then
// read whole, instead of sorting whole rows with play sources of many kilobytes.
#pragma once

#include <cstdint>
#include <string>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/data/gen/query/query.h"
#include "internal/repo/app/list.h"

namespace lr::data::frontend {

// One page of d (its joins made) in the order of column, the direction given by order, among
// equal values by id in the same direction (the order a walk of the video indexes gives), with
// the total; or, for order "random", the draw from the first candidates in descending order.
// A whole-table list (limit 0, not random) does not come here: it reads every row anyway.
Result<repo::app::List<model::Video>> ReadJoinedVideos(const Ctx& ctx, const query::Query& q,
                                                       const query::VideoDo& d,
                                                       const query::Field& column,
                                                       const std::string& order, int64_t offset,
                                                       int64_t limit);

}  // namespace lr::data::frontend
