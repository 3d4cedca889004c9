// Arguments of the building operations that are neither conditions nor columns: conflict
// handling for inserts and the tables a join names.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "internal/data/query/field.h"

namespace lr::query {

// Conflict handling of an insert, over the given columns (none: any conflict):
//   Conflict({q.Tag.SiteID, q.Tag.Name}).DoNothing()      skip the row
//   Conflict({q.VideoOption.ID}).UpdateAll()              overwrite the stored row
class Conflict {
 public:
  Conflict() = default;
  explicit Conflict(std::vector<Field> columns) : columns_(std::move(columns)) {}

  Conflict DoNothing() const {
    Conflict c = *this;
    c.do_nothing_ = true;
    return c;
  }
  // Every written column but the key and the creation time takes the refused row's value.
  Conflict UpdateAll() const {
    Conflict c = *this;
    c.update_all_ = true;
    return c;
  }
  // These columns take the given values.
  Conflict Set(std::vector<Assignment> assignments) const {
    Conflict c = *this;
    c.assignments_ = std::move(assignments);
    return c;
  }

  const std::vector<Field>& columns() const { return columns_; }
  bool do_nothing() const { return do_nothing_; }
  bool update_all() const { return update_all_; }
  const std::vector<Assignment>& assignments() const { return assignments_; }

 private:
  std::vector<Field> columns_;
  bool do_nothing_ = false;
  bool update_all_ = false;
  std::vector<Assignment> assignments_;
};

// A query object's statement under an alias, joined as a derived table.
struct DerivedTable {
  std::shared_ptr<const Statement> statement;
  Qualifier alias;
  std::string failure;  // empty unless the alias or the statement was refused

  // An integer column of its result by the alias its selection gave it: alias.name.
  NumExpr<int64_t> Int(std::string name) const {
    return NumExpr<int64_t>(node::Named(alias, std::move(name)), nullptr);
  }
};

// The rows of the branches (query objects' statements made derived tables by As, each keeping
// its order and limit; their own aliases play no part) one after the other, as one derived table
// under alias: a bounded walk per group read in one statement. The branches select the same
// columns under the same names.
DerivedTable UnionAll(const std::vector<DerivedTable>& branches, std::string alias);

// The table of a join: a descriptor or query object of any table (its table name and alias),
// or a derived table.
class JoinTarget {
 public:
  template <StatementSource Q>
  JoinTarget(const Q& q)  // NOLINT: implicit
      : table_(q.statement().table_name), alias_(q.statement().alias) {}
  JoinTarget(const DerivedTable& d)  // NOLINT: implicit
      : alias_(d.alias), derived_(d.statement), failure_(d.failure) {}

  const Qualifier& table() const { return table_; }
  const Qualifier& alias() const { return alias_; }
  const std::shared_ptr<const Statement>& derived() const { return derived_; }
  const std::string& failure() const { return failure_; }

 private:
  Qualifier table_;
  Qualifier alias_;
  std::shared_ptr<const Statement> derived_;
  std::string failure_;
};

}  // namespace lr::query
