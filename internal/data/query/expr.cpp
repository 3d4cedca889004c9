/*
 * Builds the nodes of the expression tree that statements are made from. Builders hand nodes out
 * as pointers to const, so finished nodes can be shared between expressions. Failure travels as
 * data: a kError node passed in as a child is returned in place of the parent, so a bad alias deep
 * inside surfaces at the top without checks in between. Interned names and the per-thread cache of
 * column nodes are the only state kept between calls.
 */
#include "internal/data/query/expr.h"

#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace lr::query {

Qualifier Qualifier::Intern(std::string_view name) {
  static std::mutex mu;
  static std::unordered_set<std::string> names;  // nodes stay put, so c_str() stays valid
  std::lock_guard<std::mutex> lock(mu);
  // emplace leaves an equal name in place and returns it, so equal texts share one pointer. The
  // lock is needed because the set is shared by all threads.
  return Qualifier(names.emplace(name).first->c_str());
}

}  // namespace lr::query

namespace lr::query::node {

namespace {

std::shared_ptr<Node> Make(Node::Kind kind) {
  auto n = std::make_shared<Node>();
  n->kind = kind;
  return n;
}

// A refused child makes the whole expression refused, so the failure reaches the statement.
const NodePtr* FirstError(const std::vector<NodePtr>& children) {
  for (const auto& c : children) {
    if (c && c->kind == Node::Kind::kError) return &c;
  }
  return nullptr;
}

// Gives the operator that negates a comparison: NOT a > 5 becomes a <= 5, and both stay unknown
// when a is NULL. Arithmetic operators have no opposite; *out is then left unset and may be read
// only after true.
bool Negatable(Op op, Op* out) {
  switch (op) {
    case Op::kEq:
      *out = Op::kNeq;
      return true;
    case Op::kNeq:
      *out = Op::kEq;
      return true;
    case Op::kGt:
      *out = Op::kLte;
      return true;
    case Op::kGte:
      *out = Op::kLt;
      return true;
    case Op::kLt:
      *out = Op::kGte;
      return true;
    case Op::kLte:
      *out = Op::kGt;
      return true;
    case Op::kLike:
      *out = Op::kNotLike;
      return true;
    case Op::kNotLike:
      *out = Op::kLike;
      return true;
    case Op::kIn:
      *out = Op::kNotIn;
      return true;
    case Op::kNotIn:
      *out = Op::kIn;
      return true;
    default:
      return false;
  }
}

}  // namespace

NodePtr Column(const ColumnRef& ref) {
  // A column node holds only pointers to the schema and to interned names, which live as long
  // as the process: one node per column and qualifier serves every statement of the thread.
  struct Key {
    // Compared by address, not by text. Equal names at different addresses merely get separate
    // entries.
    const char* qualifier;
    const model::TableInfo* table;
    const model::Column* column;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      size_t h = std::hash<const void*>()(k.column);
      h ^= std::hash<const void*>()(k.qualifier) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
      return h ^ (std::hash<const void*>()(k.table) << 1);
    }
  };
  constexpr size_t kMostKept = 4096;
  // One map per thread needs no lock.
  thread_local std::unordered_map<Key, NodePtr, KeyHash> kept;
  const Key key{ref.qualifier.view().data(), ref.table, ref.column};
  if (auto it = kept.find(key); it != kept.end()) return it->second;
  auto n = Make(Node::Kind::kColumn);
  n->column = ref;
  // Nothing is evicted. Once 4096 nodes are kept, further columns still get a correct node, but a
  // new one on each call.
  if (kept.size() < kMostKept) kept.emplace(key, n);
  return n;
}

NodePtr Value(db::Value v) {
  auto n = Make(Node::Kind::kValue);
  n->value = std::move(v);
  return n;
}

NodePtr List(std::vector<db::Value> values) {
  auto n = Make(Node::Kind::kList);
  n->list = std::move(values);
  return n;
}

NodePtr Binary(Op op, NodePtr lhs, NodePtr rhs) {
  std::vector<NodePtr> children{std::move(lhs), std::move(rhs)};
  if (auto* e = FirstError(children)) return *e;
  auto n = Make(Node::Kind::kBinary);
  n->op = op;
  n->children = std::move(children);
  return n;
}

NodePtr And(std::vector<NodePtr> children) {
  if (auto* e = FirstError(children)) return *e;
  // A single condition is returned as it is, without an AND node around it.
  if (children.size() == 1) return children.front();
  auto n = Make(Node::Kind::kAnd);
  n->children = std::move(children);
  return n;
}

NodePtr Group(std::vector<WhereEntry> entries) {
  // Entries hold their conditions outside a child list, so FirstError cannot be used here.
  for (const auto& e : entries) {
    if (e.cond && e.cond->kind == Node::Kind::kError) return e.cond;
  }
  auto n = Make(Node::Kind::kGroup);
  n->entries = std::move(entries);
  return n;
}

NodePtr Negate(const NodePtr& in) {
  if (in->kind == Node::Kind::kError) return in;
  Op flipped;
  if (in->kind == Node::Kind::kBinary && Negatable(in->op, &flipped)) {
    // Nodes are shared, so the operator is changed on a copy; the copy still points to the same
    // children.
    auto n = std::make_shared<Node>(*in);
    n->op = flipped;
    return n;
  }
  // Whatever has no opposite operator, such as an AND or a group, is wrapped in NOT. Negating that
  // result wraps it again instead of unwrapping it.
  auto n = Make(Node::Kind::kNot);
  n->children = {in};
  return n;
}

NodePtr Agg(Aggregate a, NodePtr arg, bool distinct) {
  if (arg && arg->kind == Node::Kind::kError) return arg;
  auto n = Make(Node::Kind::kAggregate);
  n->aggregate = a;
  n->distinct = distinct;
  if (arg) n->children = {std::move(arg)};
  return n;
}

NodePtr Subquery(std::shared_ptr<const Statement> sub) {
  auto n = Make(Node::Kind::kSubquery);
  n->sub = std::move(sub);
  return n;
}

NodePtr Tuple(std::vector<NodePtr> columns) {
  if (auto* e = FirstError(columns)) return *e;
  // A tuple without columns has no valid SQL form, so it becomes a failure here.
  if (columns.empty()) return Fail("empty column set");
  auto n = Make(Node::Kind::kTuple);
  n->children = std::move(columns);
  return n;
}

NodePtr Alias(NodePtr expr, std::string alias) {
  if (expr->kind == Node::Kind::kError) return expr;
  if (!IsIdentifier(alias)) return Fail("invalid alias: " + alias);
  auto n = Make(Node::Kind::kAlias);
  n->children = {std::move(expr)};
  n->text = std::move(alias);
  return n;
}

NodePtr RowNumber(std::vector<NodePtr> partition, std::vector<std::pair<NodePtr, bool>> order) {
  if (auto* e = FirstError(partition)) return *e;
  for (const auto& [key, desc] : order) {
    if (key && key->kind == Node::Kind::kError) return key;
  }
  // Without an order the numbering is the engine's whim.
  if (order.empty()) return Fail("row number without an order");
  auto n = Make(Node::Kind::kWindow);
  n->children = std::move(partition);
  n->order = std::move(order);
  return n;
}

NodePtr Case(NodePtr when, NodePtr then, NodePtr otherwise) {
  std::vector<NodePtr> children{std::move(when), std::move(then), std::move(otherwise)};
  if (auto* e = FirstError(children)) return *e;
  auto n = Make(Node::Kind::kCase);
  n->children = std::move(children);
  return n;
}

NodePtr CountOver() {
  auto n = Make(Node::Kind::kWindow);
  // The text tells this window from the one RowNumber makes, which leaves it empty.
  n->text = "count";
  return n;
}

NodePtr Named(Qualifier alias, std::string name) {
  // UnionAll leaves the alias empty when it refuses one. Failing here keeps a column without a
  // qualifier out of the statement.
  if (alias.empty()) return Fail("column of a refused derived table");
  if (!IsIdentifier(name)) return Fail("invalid column name: " + name);
  auto n = Make(Node::Kind::kNamed);
  n->column.qualifier = alias;
  n->text = std::move(name);
  return n;
}

NodePtr Fail(std::string text) {
  auto n = Make(Node::Kind::kError);
  n->text = std::move(text);
  return n;
}

const Node* FindError(const NodePtr& n) {
  // Looking at the top node is enough for child expressions, since the builders above return a
  // refused child instead of wrapping it.
  if (!n) return nullptr;
  return n->kind == Node::Kind::kError ? n.get() : nullptr;
}

bool IsIdentifier(std::string_view s) {
  // The limit counts bytes: 64 pass, 65 do not.
  if (s.empty() || s.size() > 64) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    bool digit = c >= '0' && c <= '9';
    // A digit is refused only in first place, so a1 passes and 1a does not. The explicit ranges
    // keep the test independent of the locale, unlike isalpha.
    if (!(alpha || (digit && i > 0))) return false;
  }
  return true;
}

}  // namespace lr::query::node
