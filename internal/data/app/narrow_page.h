// Video pages chosen over narrow rows (the id and the sort value), with only the page's own rows
// then read whole: for the lists a link table filters (types, persons, albums), which would
// otherwise sort whole rows with play sources of many kilobytes or walk the whole site's sort
// index, and for pages past the first, whose skipped rows some engines read whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/data/query/query.h"
#include "internal/repo/app/list.h"

namespace lr::data::frontend {

// Starts with the id and holds the site, status and deletion tests and the front end's sort
// columns, so that each linked video is checked and ordered without reading its row. A list
// without a join walks its own sort index instead.
inline constexpr std::string_view kNarrowIndex = "i_lr_video_narrow";

// One page of d in the order of column, the direction given by order, among equal values by id
// in the same direction (the order a walk of the video indexes gives), with the total; or, for
// order "random", the draw from the first candidates in descending order. A whole-table list
// (limit 0, not random) does not come here: it reads every row anyway.
Result<repo::app::List<model::Video>> ReadNarrowPage(const Ctx& ctx, const query::Query& q,
                                                     const query::VideoDo& d,
                                                     const query::Field& column,
                                                     const std::string& order, int64_t offset,
                                                     int64_t limit);

}  // namespace lr::data::frontend
