// Rule locks: rules that span requests (one enabled custom set; unique play-line names and
// numbers) hold across server processes because the transaction that checks a rule and writes
// what it guards first takes the rule's row in t_rule_lock. An UPDATE of that row waits for
// every other transaction holding it on PostgreSQL and MySQL; SQLite's write transactions run
// one at a time anyway.
#pragma once

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/db/handle.h"

namespace lr::data {

enum class Rule {
  kOneEnabledCustomSet,
  kUniquePlayLines,
  kSiteLimitAndOrder,  // at most 100 sites, each new one after the highest position
};

// Adds the rows of the rules that have none yet; part of every start.
Error InitRuleLocks(db::Handle& db);

// Takes the rule's lock in the transaction ctx carries; it is held until that transaction ends.
// Must come before the transaction's first read, so that on MySQL the reads see what the
// previous holder committed. Refused without an open transaction: a lock that ends with its
// own statement guards nothing.
Error HoldRuleLock(const Ctx& ctx, Rule rule);

}  // namespace lr::data
