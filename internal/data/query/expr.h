// The expression tree that conditions, selections, orderings and assignments are made of. Nodes
// are immutable and shared, so copying a query object copies pointers, not trees. Identifiers
// in a node come only from the schema (or from a checked alias); values are always bound.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/db/value.h"
#include "internal/model/schema.h"

namespace lr::query {

struct Statement;

// The name a column is qualified by: a table's own name (static storage from the schema) or an
// alias / table override, interned for the life of the process. Aliases and table overrides
// come from code, never from requests, so the interned set stays small; keeping the qualifier a
// plain pointer keeps column objects trivially copyable and a query root cheap to build.
class Qualifier {
 public:
  constexpr Qualifier() = default;
  constexpr explicit Qualifier(const char* static_name) : name_(static_name) {}
  static Qualifier Intern(std::string_view name);

  std::string_view view() const { return name_ ? std::string_view(name_) : std::string_view(); }
  bool empty() const { return !name_ || !*name_; }

 private:
  const char* name_ = nullptr;
};

// A column of a table as written in a statement: qualifier plus the schema's column.
struct ColumnRef {
  Qualifier qualifier;
  const model::TableInfo* table = nullptr;
  const model::Column* column = nullptr;  // nullptr: the whole row ("*")
};

enum class Op : uint8_t {
  kEq,
  kNeq,
  kGt,
  kGte,
  kLt,
  kLte,
  kLike,
  kNotLike,
  kIn,
  kNotIn,
  kAdd,
  kSub,
  kMul,
  kDiv,
};

enum class Aggregate : uint8_t { kMax, kSum, kCount };

struct Node;
using NodePtr = std::shared_ptr<const Node>;

// One entry of a WHERE or HAVING part: joined to what precedes it by AND or by OR.
struct WhereEntry {
  bool is_or = false;
  NodePtr cond;
};

struct Node {
  enum class Kind : uint8_t {
    kColumn,     // col
    kValue,      // one bound value
    kList,       // (v1, v2, ...) for IN
    kBinary,     // children[0] op children[1]
    kAnd,        // children joined by AND
    kGroup,      // a WHERE list (entries) taken from another query object
    kNot,        // NOT children[0]
    kAggregate,  // agg(children[0]) or COUNT(*) with no child
    kSubquery,   // (SELECT ...)
    kTuple,      // (c1, c2) for a column set tested against a sub-query
    kAlias,      // children[0] AS alias
    kWindow,     // ROW_NUMBER() OVER (PARTITION BY children ORDER BY order)
    kNamed,      // column.qualifier.text: a column a derived table names itself
    kCase,       // CASE WHEN children[0] THEN children[1] ELSE children[2] END
    kError,      // a refused expression; carries the failure text
  };
  Kind kind = Kind::kValue;
  Op op = Op::kEq;
  Aggregate aggregate = Aggregate::kCount;
  bool distinct = false;  // kAggregate: COUNT(DISTINCT x)
  ColumnRef column;
  db::Value value;
  std::vector<db::Value> list;
  std::vector<NodePtr> children;
  std::vector<WhereEntry> entries;
  std::shared_ptr<const Statement> sub;
  std::string text;  // kAlias: the alias; kNamed: the column; kError: the failure text
  std::vector<std::pair<NodePtr, bool>> order;  // kWindow: the sort keys, true descending
};

namespace node {

NodePtr Column(const ColumnRef& ref);
NodePtr Value(db::Value v);
NodePtr List(std::vector<db::Value> values);
NodePtr Binary(Op op, NodePtr lhs, NodePtr rhs);
NodePtr And(std::vector<NodePtr> children);
NodePtr Group(std::vector<WhereEntry> entries);
NodePtr Negate(const NodePtr& n);
NodePtr Agg(Aggregate a, NodePtr arg, bool distinct = false);
NodePtr Subquery(std::shared_ptr<const Statement> sub);
NodePtr Tuple(std::vector<NodePtr> columns);
NodePtr Alias(NodePtr expr, std::string alias);
NodePtr RowNumber(std::vector<NodePtr> partition, std::vector<std::pair<NodePtr, bool>> order);
// COUNT(*) OVER (): the number of rows the statement matches, before its limit, on every row.
NodePtr CountOver();
// A column of the derived table under alias, by the name its selection gave it.
NodePtr Named(Qualifier alias, std::string name);
NodePtr Fail(std::string text);
NodePtr Case(NodePtr when, NodePtr then, NodePtr otherwise);

// The first refused node inside n, or nullptr.
const Node* FindError(const NodePtr& n);

// True for [A-Za-z_][A-Za-z0-9_]*, the only alias and table texts we accept.
bool IsIdentifier(std::string_view s);

}  // namespace node

}  // namespace lr::query
