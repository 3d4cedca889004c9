// Typed column objects and the expressions built from them. A column's kind follows the value
// type of its row-type field: Column<int64_t>, Column<int32_t>, Column<uint64_t> (the deletion
// time), Column<std::string>, and Asterisk for the whole row. Only text columns have Like.
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "internal/data/query/expr.h"
#include "internal/data/query/statement.h"

namespace lr::query {

// Anything that carries a statement: a table query object or a table descriptor.
template <class T>
concept StatementSource = requires(const T& t) {
  { t.statement() } -> std::convertible_to<const Statement&>;
};

namespace detail {

template <class T>
db::Value Bind(const T& v) {
  if constexpr (std::is_same_v<T, std::string>) {
    return v;
  } else {
    return static_cast<int64_t>(v);
  }
}

template <class T>
std::vector<db::Value> BindAll(const std::vector<T>& values) {
  std::vector<db::Value> out;
  out.reserve(values.size());
  for (const auto& v : values) out.push_back(Bind(v));
  return out;
}

NodePtr SubqueryOf(const Statement& st);

}  // namespace detail

// A sub-query: the statement of a query object or descriptor of any table, written in place as
// a nested SELECT.
class Subquery {
 public:
  template <StatementSource Q>
  Subquery(const Q& q) : node_(detail::SubqueryOf(q.statement())) {}  // NOLINT: implicit
  const NodePtr& node() const { return node_; }

 private:
  NodePtr node_;
};

// A condition of WHERE, HAVING or a join's ON part.
class Condition {
 public:
  explicit Condition(NodePtr n) : node_(std::move(n)) {}
  // A whole query object: its WHERE conditions count as one group.
  template <StatementSource Q>
  Condition(const Q& q) : node_(node::Group(q.statement().where)) {  // NOLINT: implicit
    if (q.statement().failure) node_ = node::Fail(*q.statement().failure);
  }
  const NodePtr& node() const { return node_; }

 private:
  NodePtr node_;
};

// An entry of ORDER BY.
class Orderable {
 public:
  Orderable(NodePtr n, bool desc) : node_(std::move(n)), desc_(desc) {}
  const NodePtr& node() const { return node_; }
  bool desc() const { return desc_; }

 private:
  NodePtr node_;
  bool desc_;
};

// Any expression that can be selected, grouped or ordered by.
class Expr {
 public:
  explicit Expr(NodePtr n) : node_(std::move(n)) {}
  const NodePtr& node() const { return node_; }
  Orderable Desc() const { return Orderable(node_, true); }
  Orderable Asc() const { return Orderable(node_, false); }
  operator Orderable() const { return Asc(); }  // NOLINT: an expression orders ascending
  // Names the expression in the result (letters, digits and '_' only; anything else is refused).
  Expr As(std::string alias) const { return Expr(node::Alias(node_, std::move(alias))); }

 protected:
  NodePtr node_;
};

// A column set to a value or to an expression (of itself, such as the column plus one).
class Assignment {
 public:
  Assignment(ColumnRef column, NodePtr value)
      : column_(std::move(column)), value_(std::move(value)) {}
  const ColumnRef& column() const { return column_; }
  const NodePtr& value() const { return value_; }

 private:
  ColumnRef column_;
  NodePtr value_;
};

class Field;

// A numeric expression: an aggregate or arithmetic on a column.
template <class T>
class NumExpr : public Expr {
 public:
  // target: the column the expression is built on, when it is an assignment of that column.
  NumExpr(NodePtr n, std::shared_ptr<const ColumnRef> target)
      : Expr(std::move(n)), target_(std::move(target)) {}

  Condition Eq(T v) const { return Cmp(Op::kEq, v); }
  Condition Neq(T v) const { return Cmp(Op::kNeq, v); }
  Condition Gt(T v) const { return Cmp(Op::kGt, v); }
  Condition Gte(T v) const { return Cmp(Op::kGte, v); }
  Condition Lt(T v) const { return Cmp(Op::kLt, v); }
  Condition Lte(T v) const { return Cmp(Op::kLte, v); }
  NumExpr Add(T v) const { return Arith(Op::kAdd, v); }
  NumExpr Sub(T v) const { return Arith(Op::kSub, v); }
  NumExpr Mul(T v) const { return Arith(Op::kMul, v); }
  NumExpr Div(T v) const { return Arith(Op::kDiv, v); }
  // The expression equals a column (a derived table's key joined to its table, say).
  Condition EqCol(const Field& column) const;

  // col.Add(1) as an assignment reads col = col + 1.
  operator Assignment() const {  // NOLINT: implicit by design
    if (!target_) return Assignment(ColumnRef{}, node::Fail("expression is not assignable"));
    return Assignment(*target_, node_);
  }

 private:
  Condition Cmp(Op op, T v) const {
    return Condition(node::Binary(op, node_, node::Value(detail::Bind(v))));
  }
  NumExpr Arith(Op op, T v) const {
    return NumExpr(node::Binary(op, node_, node::Value(detail::Bind(v))), target_);
  }
  std::shared_ptr<const ColumnRef> target_;
};

// A column of some kind, untyped: what GetFieldByName finds and joins compare. A column holds
// only its reference; the node it stands for is made when an expression uses it, so building
// a descriptor allocates nothing.
class Field {
 public:
  explicit Field(ColumnRef ref) : ref_(std::move(ref)) {}
  // A lookup that found nothing: any statement it reaches records the failure text (static
  // text: it never carries the name asked for, which may come from a request).
  // A missing field has no table; its qualifier slot holds the failure text.
  static Field Missing(const char* text) {
    return Field(ColumnRef{Qualifier(text), nullptr, nullptr});
  }

  NodePtr node() const {
    return ok() ? node::Column(ref_) : node::Fail(std::string(ref_.qualifier.view()));
  }
  const ColumnRef& ref() const { return ref_; }
  std::string_view ColumnName() const { return ref_.column ? ref_.column->name : "*"; }
  bool ok() const { return ref_.table != nullptr; }

  operator Expr() const { return Expr(node()); }  // NOLINT: a column is an expression
  operator Orderable() const { return Asc(); }    // NOLINT: a column orders ascending
  Orderable Desc() const { return Orderable(node(), true); }
  Orderable Asc() const { return Orderable(node(), false); }
  Expr As(std::string alias) const { return Expr(node::Alias(node(), std::move(alias))); }

  Condition EqCol(const Field& other) const {
    return Condition(node::Binary(Op::kEq, node(), other.node()));
  }

  // COUNT(col), or COUNT(*) on the whole row.
  NumExpr<int64_t> Count() const {
    return NumExpr<int64_t>(node::Agg(Aggregate::kCount, ref_.column ? node() : nullptr), nullptr);
  }

 protected:
  ColumnRef ref_;
};

template <class T>
class Column : public Field {
  static_assert(std::is_same_v<T, int64_t> || std::is_same_v<T, int32_t> ||
                std::is_same_v<T, uint64_t> || std::is_same_v<T, std::string>);

 public:
  using ValueType = T;
  static constexpr model::ValueType kKind = std::is_same_v<T, int64_t>   ? model::ValueType::kInt64
                                            : std::is_same_v<T, int32_t> ? model::ValueType::kInt32
                                            : std::is_same_v<T, uint64_t>
                                                ? model::ValueType::kUint64
                                                : model::ValueType::kText;

  explicit Column(ColumnRef ref) : Field(std::move(ref)) {}

  Condition Eq(const T& v) const { return Cmp(Op::kEq, v); }
  Condition Neq(const T& v) const { return Cmp(Op::kNeq, v); }
  Condition Gt(const T& v) const { return Cmp(Op::kGt, v); }
  Condition Gte(const T& v) const { return Cmp(Op::kGte, v); }
  Condition Lt(const T& v) const { return Cmp(Op::kLt, v); }
  Condition Lte(const T& v) const { return Cmp(Op::kLte, v); }
  Condition In(const std::vector<T>& values) const {
    return Condition(node::Binary(Op::kIn, node(), node::List(detail::BindAll(values))));
  }
  Condition NotIn(const std::vector<T>& values) const {
    return Condition(node::Binary(Op::kNotIn, node(), node::List(detail::BindAll(values))));
  }
  Condition In(const Subquery& q) const {
    return Condition(node::Binary(Op::kIn, node(), q.node()));
  }
  // The pattern is always a bound value; the caller supplies the '%' wildcards.
  Condition Like(const std::string& pattern) const requires std::is_same_v<T, std::string> {
    return Cmp(Op::kLike, pattern);
  }
  Condition NotLike(const std::string& pattern) const requires std::is_same_v<T, std::string> {
    return Cmp(Op::kNotLike, pattern);
  }

  // The column set to a value, or to a numeric expression (col = col + 1).
  Assignment Value(const T& v) const { return Assignment(ref_, node::Value(detail::Bind(v))); }
  Assignment Value(const NumExpr<T>& e) const requires(!std::is_same_v<T, std::string>) {
    return Assignment(ref_, e.node());
  }
  // The column set to what a sub-query selects.
  Assignment Value(const Subquery& q) const { return Assignment(ref_, q.node()); }

  NumExpr<T> Add(T v) const requires(!std::is_same_v<T, std::string>) { return Arith(Op::kAdd, v); }
  NumExpr<T> Sub(T v) const requires(!std::is_same_v<T, std::string>) { return Arith(Op::kSub, v); }
  // col + v held at T's bounds: a counter raised (or lowered) past one stays there instead of
  // leaving the type (SQLite would store a REAL, the others refuse the statement).
  NumExpr<T> AddClamped(T v) const requires(std::is_signed_v<T>) {
    if (v == 0) return Add(v);
    const T bound = v > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
    // bound - v cannot leave T: v has bound's sign.
    NodePtr past = node::Binary(v > 0 ? Op::kGt : Op::kLt, node(),
                                node::Value(detail::Bind(static_cast<T>(bound - v))));
    return NumExpr<T>(node::Case(std::move(past), node::Value(detail::Bind(bound)),
                                 node::Binary(Op::kAdd, node(), node::Value(detail::Bind(v)))),
                      std::make_shared<const ColumnRef>(ref_));
  }
  NumExpr<T> Mul(T v) const requires(!std::is_same_v<T, std::string>) { return Arith(Op::kMul, v); }
  NumExpr<T> Div(T v) const requires(!std::is_same_v<T, std::string>) { return Arith(Op::kDiv, v); }
  NumExpr<T> Max() const requires(!std::is_same_v<T, std::string>) {
    return NumExpr<T>(node::Agg(Aggregate::kMax, node()), nullptr);
  }
  NumExpr<int64_t> Sum() const requires(!std::is_same_v<T, std::string>) {
    return NumExpr<int64_t>(node::Agg(Aggregate::kSum, node()), nullptr);
  }

 private:
  Condition Cmp(Op op, const T& v) const {
    return Condition(node::Binary(op, node(), node::Value(detail::Bind(v))));
  }
  NumExpr<T> Arith(Op op, T v) const {
    return NumExpr<T>(node::Binary(op, node(), node::Value(detail::Bind(v))),
                      std::make_shared<const ColumnRef>(ref_));
  }
};

// The whole row: qualifier.* in a selection, COUNT(*) with Count().
class Asterisk : public Field {
 public:
  explicit Asterisk(ColumnRef ref) : Field(std::move(ref)) {}
};

template <class T>
Condition NumExpr<T>::EqCol(const Field& column) const {
  return Condition(node::Binary(Op::kEq, node_, column.node()));
}

// ROW_NUMBER() OVER (PARTITION BY partition ORDER BY order): each row's place in its partition,
// from 1. The order must decide every tie, or the places are the engine's choice.
inline NumExpr<int64_t> RowNumber(const std::vector<Expr>& partition,
                                  const std::vector<Orderable>& order) {
  std::vector<NodePtr> keys;
  keys.reserve(partition.size());
  for (const auto& e : partition) keys.push_back(e.node());
  std::vector<std::pair<NodePtr, bool>> sorts;
  sorts.reserve(order.size());
  for (const auto& o : order) sorts.emplace_back(o.node(), o.desc());
  return NumExpr<int64_t>(node::RowNumber(std::move(keys), std::move(sorts)), nullptr);
}

// COUNT(*) OVER (): on every row, the number of rows the statement matches before its limit, so
// that a page and its total come in one read.
inline NumExpr<int64_t> CountOver() {
  return NumExpr<int64_t>(node::CountOver(), nullptr);
}

// A set of columns tested against the rows of a sub-query: (a, b) IN (SELECT ...).
class ColumnSet {
 public:
  explicit ColumnSet(NodePtr tuple) : tuple_(std::move(tuple)) {}
  Condition In(const Subquery& q) const { return Test(Op::kIn, q); }
  Condition NotIn(const Subquery& q) const { return Test(Op::kNotIn, q); }
  Condition Eq(const Subquery& q) const { return Test(Op::kEq, q); }
  Condition Neq(const Subquery& q) const { return Test(Op::kNeq, q); }

 private:
  Condition Test(Op op, const Subquery& q) const {
    return Condition(node::Binary(op, tuple_, q.node()));
  }
  NodePtr tuple_;
};

}  // namespace lr::query
