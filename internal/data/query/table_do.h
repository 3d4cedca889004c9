// The table query object: one statement under construction over one table's row type. Every
// building operation returns a new object and leaves its receiver as it was, so one object can
// start any number of chains. A refused addition is recorded in the statement; the run that
// meets it returns the failure and sends nothing.
#pragma once

#include <algorithm>
#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/data/query/clause.h"
#include "internal/data/query/errors.h"
#include "internal/data/query/executor.h"
#include "internal/data/query/field.h"
#include "internal/data/query/results.h"
#include "internal/data/query/row_codec.h"
#include "internal/data/query/run.h"
#include "internal/data/query/statement.h"
#include "internal/model/schema.h"

namespace lr::query {

template <class R>
class TableDo {
 public:
  using RowType = R;
  using Scope = std::function<TableDo(TableDo)>;
  // Called with the rows of one batch and the batch's number, counted from 1.
  using BatchFn = std::function<Error(const std::vector<R>& rows, int batch)>;
  using RowFn = std::function<Error(R&& row)>;

  TableDo(Handle handle, Statement st) : handle_(std::move(handle)), st_(std::move(st)) {}

  const Statement& statement() const { return st_; }
  const Handle& handle() const { return handle_; }
  const Ctx& ctx() const {
    static const Ctx background;
    return ctx_ ? *ctx_ : background;
  }

  // ---- building ------------------------------------------------------------------------------
  // Each operation has two forms: on a named object it works on a copy; on a temporary (the
  // middle of a chain) it takes the temporary over, since nobody else can see it.

  // Every statement run through the result is written to the operations log (SQL text only).
  TableDo Debug() const& { return TableDo(*this).Debug(); }
  TableDo Debug() && {
    st_.debug = true;
    return std::move(*this);
  }
  TableDo WithContext(const Ctx& ctx) const& { return TableDo(*this).WithContext(ctx); }
  TableDo WithContext(const Ctx& ctx) && {
    ctx_ = std::make_shared<const Ctx>(ctx);
    return std::move(*this);
  }
  TableDo Clauses(const Conflict& c) const& { return TableDo(*this).Clauses(c); }
  TableDo Clauses(const Conflict& c) && {
    auto oc = std::make_shared<OnConflict>();
    oc->do_nothing = c.do_nothing();
    oc->update_all = c.update_all();
    for (const auto& f : c.columns()) {
      if (CheckOwn(f)) oc->columns.push_back(f.ref());
    }
    for (const auto& a : c.assignments()) {
      if (CheckAssign(a)) oc->assignments.push_back({a.column(), a.value()});
    }
    st_.conflict = std::move(oc);
    return std::move(*this);
  }

  // Conditions joined by AND.
  template <class... C>
  requires(std::convertible_to<const C&, Condition>&&...) TableDo Where(const C&... conds)
  const& { return TableDo(*this).Where(conds...); }
  template <class... C>
  requires(std::convertible_to<const C&, Condition>&&...) TableDo Where(const C&... conds) && {
    (AddEntry(false, Condition(conds).node()), ...);
    return std::move(*this);
  }
  // One alternative joined by OR; several conditions form one group joined by AND.
  template <class... C>
  requires(std::convertible_to<const C&, Condition>&&...) TableDo Or(const C&... conds)
  const& { return TableDo(*this).Or(conds...); }
  template <class... C>
  requires(std::convertible_to<const C&, Condition>&&...) TableDo Or(const C&... conds) && {
    if constexpr (sizeof...(C) > 0) AddEntry(true, node::And({Condition(conds).node()...}));
    return std::move(*this);
  }
  // NOT a AND NOT b, as one entry joined by AND.
  template <class... C>
  requires(std::convertible_to<const C&, Condition>&&...) TableDo Not(const C&... conds)
  const& { return TableDo(*this).Not(conds...); }
  template <class... C>
  requires(std::convertible_to<const C&, Condition>&&...) TableDo Not(const C&... conds) && {
    if constexpr (sizeof...(C) > 0) {
      AddEntry(false, node::And({node::Negate(Condition(conds).node())...}));
    }
    return std::move(*this);
  }
  // Replaces the selection; with no argument every column is read again.
  template <class... E>
  requires(std::convertible_to<const E&, Expr>&&...) TableDo Select(const E&... exprs)
  const& { return TableDo(*this).Select(exprs...); }
  template <class... E>
  requires(std::convertible_to<const E&, Expr>&&...) TableDo Select(const E&... exprs) && {
    st_.select.clear();
    (AddSelect(Expr(exprs).node()), ...);
    return std::move(*this);
  }
  template <class... E>
  requires(std::convertible_to<const E&, Expr>&&...) TableDo Distinct(const E&... exprs)
  const& { return TableDo(*this).Distinct(exprs...); }
  template <class... E>
  requires(std::convertible_to<const E&, Expr>&&...) TableDo Distinct(const E&... exprs) && {
    st_.distinct = true;
    if constexpr (sizeof...(E) > 0) {
      st_.select.clear();
      (AddSelect(Expr(exprs).node()), ...);
    }
    return std::move(*this);
  }
  // Columns that inserts and updates leave out (and reads, when nothing is selected); replaces
  // an earlier Omit.
  template <class... F>
  requires(std::convertible_to<const F&, Field>&&...) TableDo Omit(const F&... fields)
  const& { return TableDo(*this).Omit(fields...); }
  template <class... F>
  requires(std::convertible_to<const F&, Field>&&...) TableDo Omit(const F&... fields) && {
    st_.omit.clear();
    (AddOmit(fields), ...);
    return std::move(*this);
  }
  // One more ORDER BY entry. Sort keys are columns (typed, or found by GetFieldByName).
  template <class... O>
  requires(std::convertible_to<const O&, Orderable>&&...) TableDo Order(const O&... items)
  const& { return TableDo(*this).Order(items...); }
  template <class... O>
  requires(std::convertible_to<const O&, Orderable>&&...) TableDo Order(const O&... items) && {
    (AddOrder(Orderable(items)), ...);
    return std::move(*this);
  }
  template <class... E>
  requires(std::convertible_to<const E&, Expr>&&...) TableDo Group(const E&... exprs)
  const& { return TableDo(*this).Group(exprs...); }
  template <class... E>
  requires(std::convertible_to<const E&, Expr>&&...) TableDo Group(const E&... exprs) && {
    (AddGroup(Expr(exprs).node()), ...);
    return std::move(*this);
  }

  // Joins need at least one condition; without one the statement records "empty condition".
  template <class... C>
  requires(std::convertible_to<const C&, Condition>&&...) TableDo
      Join(const JoinTarget& table, const C&... on)
  const& { return TableDo(*this).Join(table, on...); }
  template <class... C>
  requires(std::convertible_to<const C&, Condition>&&...) TableDo
      Join(const JoinTarget& table, const C&... on) && {
    AddJoin(table, {Condition(on).node()...});
    return std::move(*this);
  }

  // A positive count sets the limit, zero keeps the earlier one, a negative count removes it.
  TableDo Limit(int64_t n) const& { return TableDo(*this).Limit(n); }
  TableDo Limit(int64_t n) && {
    SetCount(st_.limit, n);
    return std::move(*this);
  }
  // As Limit, for the number of rows skipped.
  TableDo Offset(int64_t n) const& { return TableDo(*this).Offset(n); }
  TableDo Offset(int64_t n) && {
    SetCount(st_.offset, n);
    return std::move(*this);
  }

  // Functions that shape the statement when it runs, in the order given.
  template <class... S>
  requires(std::convertible_to<const S&, Scope>&&...) TableDo Scopes(const S&... scopes)
  const& { return TableDo(*this).Scopes(scopes...); }
  template <class... S>
  requires(std::convertible_to<const S&, Scope>&&...) TableDo Scopes(const S&... scopes) && {
    (scopes_.push_back(Scope(scopes)), ...);
    return std::move(*this);
  }

  // Reads, counts and updates reach soft-deleted rows, and a delete removes rows for good.
  // The joined tables lead the read and this table is reached only by its key, for a join whose
  // link rows are few while this table's own index would walk all of its rows in the sort order
  // (SQLite plans without statistics; the other engines choose by theirs and get no hint).
  TableDo JoinsLead() const& { return TableDo(*this).JoinsLead(); }
  TableDo JoinsLead() && {
    st_.joins_lead = true;
    st_.lead_index = nullptr;
    return std::move(*this);
  }
  // As JoinsLead, with the key looked up in one of the table's own indexes (one that starts
  // with the key and holds the columns the statement tests and sorts by), so that each lookup
  // reads that narrow index instead of the whole row. The name must be a declared index.
  TableDo JoinsLead(std::string_view index) const& { return TableDo(*this).JoinsLead(index); }
  TableDo JoinsLead(std::string_view index) && {
    st_.joins_lead = true;
    st_.lead_index = DeclaredIndex(index);
    if (!st_.lead_index) {
      st_.Fail("no index " + std::string(index) + " on " + std::string(st_.table_name.view()));
    }
    return std::move(*this);
  }
  // The rows are reached by their primary key alone, for reads, counts and updates whose
  // conditions name the keys (Eq or In): SQLite without statistics would otherwise walk an index
  // that starts with the soft-delete column, which every live row matches. Only the key may
  // select the rows then: on SQLite any other condition is tested row by row.
  TableDo ByKey() const& { return TableDo(*this).ByKey(); }
  TableDo ByKey() && {
    st_.by_key = true;
    return std::move(*this);
  }
  // As ByKey, with the key looked up in one of the table's own indexes (one that starts with the
  // key), so that conditions and sort values that index holds are read without the row.
  TableDo ByKey(std::string_view index) const& { return TableDo(*this).ByKey(index); }
  TableDo ByKey(std::string_view index) && {
    st_.by_key = true;
    st_.lead_index = DeclaredIndex(index);
    if (!st_.lead_index) {
      st_.Fail("no index " + std::string(index) + " on " + std::string(st_.table_name.view()));
    }
    return std::move(*this);
  }
  // Reads that write-lock the rows they return until the transaction ends (FOR UPDATE; nothing
  // on SQLite, whose write transaction holds the whole database).
  TableDo ForUpdate() const& { return TableDo(*this).ForUpdate(); }
  TableDo ForUpdate() && {
    st_.for_update = true;
    return std::move(*this);
  }
  TableDo Unscoped() const& { return TableDo(*this).Unscoped(); }
  TableDo Unscoped() && {
    st_.unscoped = true;
    return std::move(*this);
  }

  // A set of columns to test against a sub-query: Columns(a, b).In(sub).
  template <class... F>
  requires(std::convertible_to<const F&, Field>&&...) ColumnSet Columns(const F&... fields)
  const { return ColumnSet(node::Tuple({Field(fields).node()...})); }

  // This statement as a derived table under an alias, for a join.
  DerivedTable As(std::string alias) const {
    DerivedTable t;
    t.statement = std::make_shared<const Statement>(Final());
    if (t.statement->failure) t.failure = *t.statement->failure;
    if (!node::IsIdentifier(alias)) {
      t.failure = "invalid alias: " + alias;
    } else {
      t.alias = Qualifier::Intern(alias);
    }
    return t;
  }

  // ---- running (table_do_run.h) ---------------------------------------------------------------

  Error Create(R* row) const { return Create(std::span<R* const>(&row, 1)); }
  Error Create(std::span<R> rows) const { return Create(Pointers(rows)); }
  Error Create(std::span<R* const> rows) const;
  Error CreateInBatches(std::span<R> rows, int64_t batch_size) const {
    return CreateInBatches(Pointers(rows), batch_size);
  }
  Error CreateInBatches(std::span<R* const> rows, int64_t batch_size) const;
  // Insert-or-update on the primary key: every written column but the key and the creation
  // time takes the row's value, and the automatic update time becomes now.
  Error Save(R* row) const { return Save(std::span<R* const>(&row, 1)); }
  Error Save(std::span<R> rows) const { return Save(Pointers(rows)); }
  Error Save(std::span<R* const> rows) const;

  // On the end of a chain (a temporary) the reads take the statement over instead of copying.
  Result<R> First() const&;
  Result<R> First() &&;
  Result<R> Take() const&;
  Result<R> Take() &&;
  Result<R> Last() const&;
  Result<R> Last() &&;
  Result<std::vector<R>> Find() const&;
  Result<std::vector<R>> Find() &&;
  BatchResult<R> FindInBatch(int64_t batch_size, const BatchFn& fc) const;
  Page<R> FindByPage(int64_t offset, int64_t limit) const;
  // FindByPage's read and count, each row handed to fn as the database hands it over instead
  // of being collected. fn's first failure skips the rows left and is returned.
  Result<int64_t> FindByPageEach(int64_t offset, int64_t limit, const RowFn& fn) const;
  // For a selection of the whole row (ALL) and then one integer expression: each row with that
  // integer, such as the group a windowed read placed it in. Any other selection is refused.
  Result<std::vector<std::pair<int64_t, R>>> FindKeyed() const;
  // Into a record or list of records (a row type, or a type with ScanFields), or one plain or
  // nullable value.
  template <class D>
  Error Scan(D* result) const;

  WriteResult Delete() const { return Delete(std::span<R* const>()); }
  WriteResult Delete(std::span<R* const> models) const;

  Result<int64_t> Count() const&;
  Result<int64_t> Count() &&;
  // col = value (a value, an expression of columns, or a sub-query), with the update time.
  template <class C, class V>
  requires std::derived_from<C, Field> WriteResult Update(const C& column, const V& value)
  const { return RunUpdate({column.Value(value)}, true); }
  // As Update, leaving the update time alone.
  template <class C, class V>
  requires std::derived_from<C, Field> WriteResult UpdateColumn(const C& column, const V& value)
  const { return RunUpdate({column.Value(value)}, false); }
  template <class... A>
  requires(std::convertible_to<const A&, Assignment>&&...) WriteResult
      UpdateSimple(const A&... assignments)
  const {
    if constexpr (sizeof...(A) == 0) {
      return WriteResult{};
    } else {
      return RunUpdate({Assignment(assignments)...}, true);
    }
  }
  // The row's fields that are not zero (after Select: exactly the selected ones), plus the
  // automatic update time, which is copied into the row. A non-zero key selects that row.
  WriteResult Updates(R* row) const;
  // Each entry (column or field name) with its value, zeros included, plus the update time.
  WriteResult Updates(const std::map<std::string, db::Value>& values) const;

  // Inside a transaction, write-locks the rows the conditions select one after another in key
  // order, so that the update or delete that follows finds them already held: two transactions
  // that change some of the same rows then wait for each other instead of each holding a row the
  // other wants. Nothing outside a transaction or on SQLite (one writer holds the database).
  Error LockInKeyOrder() const;

  template <class C, class T>
  requires std::derived_from<C, Field> Error Pluck(const C& column, std::vector<T>* out)
  const;
  RowResult Row() const;

 private:
  static std::vector<R*> Pointers(std::span<R> rows) {
    std::vector<R*> out;
    out.reserve(rows.size());
    for (auto& r : rows) out.push_back(&r);
    return out;
  }
  static void SetCount(std::optional<int64_t>& slot, int64_t n) {
    if (n > 0) slot = n;
    if (n < 0) slot.reset();
  }
  static const model::TableInfo& Table() { return model::Schema<R>::kTable; }
  // The schema's own spelling of an index of this table, or null.
  static const char* DeclaredIndex(std::string_view name) {
    for (const auto& col : Table().columns) {
      for (const auto& member : col.indexes) {
        if (member.name && name == member.name) return member.name;
      }
    }
    return nullptr;
  }

  bool CheckNode(const NodePtr& n) {
    if (n && n->kind == Node::Kind::kError) {
      st_.Fail(n->text);
      return false;
    }
    return true;
  }
  bool CheckOwn(const Field& f) {
    if (!CheckNode(f.node())) return false;
    if (f.ref().table != st_.table || !f.ref().column) {
      st_.Fail("column " + std::string(f.ColumnName()) + " is not a column of " +
               std::string(st_.table_name.view()));
      return false;
    }
    return true;
  }
  bool CheckAssign(const Assignment& a) {
    if (!CheckNode(a.value())) return false;
    if (a.column().table != st_.table || !a.column().column) {
      st_.Fail("assignment to a column that is not a column of " +
               std::string(st_.table_name.view()));
      return false;
    }
    return true;
  }
  void AddEntry(bool is_or, NodePtr n) {
    if (!CheckNode(n)) return;
    if (n->kind == Node::Kind::kGroup && n->entries.empty()) return;  // adds nothing
    st_.where.push_back({is_or, std::move(n)});
  }
  void AddSelect(NodePtr n) {
    if (CheckNode(n)) st_.select.push_back(std::move(n));
  }
  void AddGroup(NodePtr n) {
    if (CheckNode(n)) st_.group.push_back(std::move(n));
  }
  void AddOrder(const Orderable& o) {
    if (CheckNode(o.node())) st_.order.push_back({o.node(), o.desc()});
  }
  void AddOmit(const Field& f) {
    if (CheckOwn(f)) st_.omit.push_back(f.ref().column);
  }
  void AddJoin(const JoinTarget& t, std::vector<NodePtr> on) {
    if (!t.failure().empty()) {
      st_.Fail(t.failure());
      return;
    }
    if (on.empty()) {
      st_.Fail(kEmptyCondition);
      return;
    }
    for (const auto& n : on) {
      if (!CheckNode(n)) return;
    }
    JoinClause j;
    j.table = t.table();
    j.alias = t.alias();
    j.derived = t.derived();
    j.on = std::move(on);
    st_.joins.push_back(std::move(j));
  }

  // The statement as it runs: the scopes applied in order.
  Statement Final() const& {
    if (scopes_.empty()) return st_;
    return TableDo(*this).Final();
  }
  Statement Final() && {
    if (scopes_.empty()) return std::move(st_);
    auto scopes = std::move(scopes_);
    scopes_.clear();
    TableDo d = std::move(*this);
    for (const auto& s : scopes) d = s(std::move(d));
    return std::move(d.st_);
  }

  // Running helpers (table_do_run.h).
  Result<std::vector<R>> ReadRows(const Statement& st, const Renderer& r) const;
  Result<R> ReadOne(Statement st, bool pk_order, bool desc) const;
  Result<std::vector<R>> FindIn(const Statement& st) const;
  Result<int64_t> CountIn(const Statement& st) const;
  Error ReadOneInto(Statement st, bool pk_order, bool desc, R& row) const;
  Error InsertRows(const Statement& st, std::span<R* const> rows, const Handle& on,
                   const OnConflict* conflict, bool saving) const;
  WriteResult RunUpdate(std::vector<Assignment> sets, bool stamp) const;
  WriteResult RunSets(Statement st, std::vector<query::Assign> sets) const;
  Error BatchedRead(std::vector<R>* dest, int64_t batch_size, const BatchFn& fc) const;
  static std::vector<const model::Column*> SelectedOwnColumns(const Statement& st);

  Handle handle_;
  std::shared_ptr<const Ctx> ctx_;
  Statement st_;
  std::vector<Scope> scopes_;
};

}  // namespace lr::query

#include "internal/data/query/table_do_run.h"
