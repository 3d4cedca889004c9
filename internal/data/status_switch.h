// The one status switch of every kind of item: a fixed choice of table by kind, then a single
// update of the status column alone of the listed live rows.
#pragma once

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "internal/data/query/query.h"
#include "internal/repo/site_repo.h"

namespace lr::data {

// Sets cmd.status on the live rows of the kind's table whose id is in cmd.id, leaving their
// update time and every other column as they are. Nothing cascades (a site's items, a
// category's sub-categories keep their status). A kind outside 1 to 11: 400 "无效的type" and
// nothing runs; the statement's failure comes back unchanged and unlogged.
Error SwitchStatus(const query::Query& q, const Ctx& ctx, const repo::UpdateStatusCmd& cmd);

}  // namespace lr::data
