/*
 * Maps each rule to the name of its row, inserts those rows at start, and takes a lock by updating
 * the row inside the caller's transaction. InitRuleLocks must have run on the database before
 * HoldRuleLock, which looks the row up by the same name. A new rule therefore needs both a case in
 * NameOf and an entry in the list of InitRuleLocks.
 */
#include "internal/data/rule_lock.h"

#include <string>
#include <vector>

#include "common/db/tx.h"
#include "internal/data/query/clause.h"
#include "internal/data/query/gen/rule_lock.h"

namespace lr::data {
namespace {

const char* NameOf(Rule rule) {
  switch (rule) {
    case Rule::kOneEnabledCustomSet:
      return "one_enabled_custom_set";
    case Rule::kUniquePlayLines:
      return "unique_play_lines";
    case Rule::kSiteLimitAndOrder:
      return "site_limit_and_order";
  }
  return "";
}

}  // namespace

Error InitRuleLocks(db::Handle& db) {
  std::vector<model::RuleLock> rows = {{.name = NameOf(Rule::kOneEnabledCustomSet)},
                                       {.name = NameOf(Rule::kUniquePlayLines)},
                                       {.name = NameOf(Rule::kSiteLimitAndOrder)}};
  query::RuleLockDesc locks{query::Handle(db)};
  // Rows already there are skipped on conflict, so a restart leaves their serials alone.
  return locks.WithContext(Ctx::Background())
      .Clauses(query::Conflict().DoNothing())
      .Create(std::span<model::RuleLock>(rows));
}

Error HoldRuleLock(const Ctx& ctx, Rule rule) {
  const std::string name = NameOf(rule);
  const auto& tx = ctx.tx();
  if (!tx || tx->done()) return Error::Plain("rule lock " + name + " taken outside a transaction");
  query::RuleLockDesc locks{query::Handle(*tx)};
  auto taken = locks.WithContext(ctx).Where(locks.Name.Eq(name)).UpdateSimple(locks.Serial.Add(1));
  if (taken.error) return taken.error;
  // An update that matches no row is no error by itself, yet it locks nothing, so it is refused
  // here.
  if (taken.rows_affected != 1) return Error::Plain("rule lock " + name + " has no row");
  return {};
}

}  // namespace lr::data
