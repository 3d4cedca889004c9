/*
 * Joins several derived tables into one union statement under a single alias, carrying the first
 * failure along in the result.
 */
#include "internal/data/query/clause.h"

namespace lr::query {

DerivedTable UnionAll(const std::vector<DerivedTable>& branches, std::string alias) {
  DerivedTable t;
  auto st = std::make_shared<Statement>();
  for (const DerivedTable& b : branches) {
    if (!b.failure.empty() && t.failure.empty()) t.failure = b.failure;
    st->union_all.push_back(b.statement);
  }
  if (branches.empty() && t.failure.empty()) t.failure = "a union needs a branch";
  // On a bad alias t.alias stays empty, which makes node::Named refuse a column taken from this
  // table.
  if (!node::IsIdentifier(alias)) {
    if (t.failure.empty()) t.failure = "invalid alias: " + alias;
  } else {
    t.alias = Qualifier::Intern(alias);
  }
  t.statement = std::move(st);
  return t;
}

}  // namespace lr::query
