// The running operations of TableDo: each renders the statement once, sends it and maps the
// answer back onto rows of the table's row type. Included by table_do.h only.
#pragma once

#include <algorithm>
#include <map>
#include <set>
#include <type_traits>

#include "internal/util/timeutil/date.h"

namespace lr::query {

namespace detail {

// Lets Scan pick its list branch at compile time. Only std::vector with the default allocator
// matches; another container falls through to the branches for a single record or value.
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

// Adds a condition joined by AND to the statement's conditions as a whole: when they hold an OR
// alternative they become one group first, so the new condition binds to all of them.
inline void AndWith(Statement& st, NodePtr cond) {
  // Without the group, "a OR b" followed by AND c would bind as a OR (b AND c), and rows matching
  // a alone would escape the new condition. With it the result is (a OR b) AND c.
  bool has_or =
      std::any_of(st.where.begin(), st.where.end(), [](const WhereEntry& e) { return e.is_or; });
  if (has_or) st.where = {WhereEntry{false, node::Group(std::move(st.where))}};
  st.where.push_back({false, std::move(cond)});
}

// An alias replaces the table's name as qualifier when the statement has one. The reference points
// into the statement's table description, so i must be a valid column index there.
inline ColumnRef OwnColumn(const Statement& st, size_t i) {
  return ColumnRef{st.alias.empty() ? st.table_name : st.alias, st.table, &st.table->columns[i]};
}

// Yields the index of the first column stamped on update, or -1. Callers must test the sign before
// casting to size_t.
inline int AutoUpdateColumn(const model::TableInfo& t) {
  for (size_t i = 0; i < t.columns.size(); ++i) {
    if (t.columns[i].auto_time == model::AutoTime::kUpdate) return static_cast<int>(i);
  }
  return -1;
}

// Compares addresses, not contents: both sides must point at the columns of the same table
// description, and a copied Column would never match.
inline bool Contains(const std::vector<const model::Column*>& v, const model::Column* c) {
  return std::find(v.begin(), v.end(), c) != v.end();
}

// Keys given by the rows of an insert leave a database's own numbering behind where it does not
// follow them by itself (PostgreSQL's sequences). It is moved past the largest given key before
// the insert, so a database-numbered row can never draw one of them.
template <class R>
Error NumberKeysPastGiven(const Handle& on, const Ctx& ctx, const Renderer& r, const Statement& st,
                          std::span<R* const> rows) {
  const auto& table = model::Schema<R>::kTable;
  const int key = table.PrimaryKeyColumn();
  // A text key has no numbering to move, and a table without a key has nothing to compare.
  if (key < 0 || table.columns[static_cast<size_t>(key)].type == model::ValueType::kText) {
    return Error();
  }
  // Optional rather than 0, so that "no key given" stays apart from a largest key that is zero or
  // negative. Keys 0, 7 and 3 give 7, the zero standing for a row the database numbers.
  std::optional<int64_t> largest;
  for (R* row : rows) {
    if (model::IsZero(*row, static_cast<size_t>(key))) continue;
    const int64_t k = As<int64_t>(model::GetValue(*row, static_cast<size_t>(key)));
    if (!largest || k > *largest) largest = k;
  }
  if (!largest) return Error();
  auto sql = r.NumberKeysPast(st, table.columns[static_cast<size_t>(key)], *largest);
  // The renderer gives no statement where there is none to run; the insert then goes ahead as it
  // is.
  if (!sql) return Error();
  auto res = RunQuery(on, ctx, *sql, st.debug);
  return res.ok() ? Error() : res.TakeError();
}

}  // namespace detail

// Reduces the select list to plain columns of this table; expressions and columns of other tables
// are passed over. An empty result is read by the Updates methods as "no selection", not as
// "select nothing".
template <class R>
std::vector<const model::Column*> TableDo<R>::SelectedOwnColumns(const Statement& st) {
  std::vector<const model::Column*> out;
  for (const auto& n : st.select) {
    if (n->kind != Node::Kind::kColumn || n->column.table != st.table) continue;
    // A column node without a column stands for the whole table and expands to all its columns.
    if (n->column.column) {
      out.push_back(n->column.column);
    } else {
      for (const auto& c : Table().columns) out.push_back(&c);
    }
  }
  return out;
}

// Runs a select already prepared by the caller. A whole-row select is decoded row by row as it
// arrives; any other shape is collected first and its columns are matched to the fields through a
// map.
template <class R>
Result<std::vector<R>> TableDo<R>::ReadRows(const Statement& st, const Renderer& r) const {
  SelectSql sel = r.Select(st);
  std::vector<R> out;
  if (sel.whole_row) {
    // Rows are decoded as the database hands them over, never collected as values first.
    if (st.limit && *st.limit > 0 && *st.limit <= 1000) out.reserve(static_cast<size_t>(*st.limit));
    auto n = detail::RunQueryEach(handle_, ctx(), sel.sql, st.debug, [&](const db::RowView& row) {
      detail::ReadWholeRow(out.emplace_back(), row);
    });
    if (!n.ok()) return n.TakeError();
    return out;
  }
  auto rs = detail::RunQuery(handle_, ctx(), sel.sql, st.debug);
  if (!rs.ok()) return rs.TakeError();
  out.reserve(rs->rows.size());
  // The map depends on the result's columns, not on a row, so it is built once and used for every
  // row.
  std::vector<int> map = detail::MapColumns(Table(), sel.columns(), rs->columns);
  for (auto& row : rs->rows) out.push_back(detail::DecodeRow<R>(std::move(row), map));
  return out;
}

// Takes the statement by value because ReadOneInto adds an order and a limit to it. First, Take
// and Last differ only in the two flags: key order ascending, no added order, key order
// descending.
template <class R>
Result<R> TableDo<R>::ReadOne(Statement st, bool pk_order, bool desc) const {
  // One result, filled where it stands and returned as itself: the row is never moved.
  Result<R> out(std::in_place);
  if (Error e = ReadOneInto(std::move(st), pk_order, desc, *out)) out = std::move(e);
  return out;
}

template <class R>
Error TableDo<R>::ReadOneInto(Statement st, bool pk_order, bool desc, R& row) const {
  auto r = detail::Prepare(handle_, st);
  if (!r.ok()) return r.TakeError();
  int key = Table().PrimaryKeyColumn();
  // The key is appended after orders already on the statement, so those lead and the key settles
  // ties. With no other order, First reads the lowest key and Last the highest.
  if (pk_order && key >= 0) {
    st.order.push_back({node::Column(detail::OwnColumn(st, static_cast<size_t>(key))), desc});
  }
  // Replaces a limit set earlier in the chain.
  st.limit = 1;
  SelectSql sel = (*r)->Select(st);
  if (sel.whole_row) {
    // Decoded straight from the database into the result.
    bool found = false;
    auto n = detail::RunQueryEach(handle_, ctx(), sel.sql, st.debug, [&](const db::RowView& v) {
      // Keeps the first row should the callback run again; a later row would otherwise be decoded
      // over it.
      if (found) return;
      detail::ReadWholeRow(row, v);
      found = true;
    });
    if (!n.ok()) return n.TakeError();
    // No row is an error here, unlike in Find, which returns an empty list.
    if (!found) return ErrRecordNotFound();
  } else {
    auto rs = detail::RunQuery(handle_, ctx(), sel.sql, st.debug);
    if (!rs.ok()) return rs.TakeError();
    if (rs->rows.empty()) return ErrRecordNotFound();
    row = detail::DecodeRow<R>(std::move(rs->rows.front()),
                               detail::MapColumns(Table(), sel.columns(), rs->columns));
  }
  return Error();
}

template <class R>
Result<R> TableDo<R>::First() const& {
  return ReadOne(Final(), true, false);
}
// The overloads for an expiring object pass it on to Final() as an rvalue, so the object must not
// be relied on after the call.
template <class R>
Result<R> TableDo<R>::First() && {
  return ReadOne(std::move(*this).Final(), true, false);
}

template <class R>
Result<R> TableDo<R>::Take() const& {
  return ReadOne(Final(), false, false);
}
template <class R>
Result<R> TableDo<R>::Take() && {
  return ReadOne(std::move(*this).Final(), false, false);
}

template <class R>
Result<R> TableDo<R>::Last() const& {
  return ReadOne(Final(), true, true);
}
template <class R>
Result<R> TableDo<R>::Last() && {
  return ReadOne(std::move(*this).Final(), true, true);
}

template <class R>
Result<std::vector<R>> TableDo<R>::Find() const& {
  // Without scopes the held statement is read in place, which spares the copy; with scopes the
  // statement must come from Final().
  if (scopes_.empty()) return FindIn(st_);
  return FindIn(Final());
}
template <class R>
Result<std::vector<R>> TableDo<R>::Find() && {
  return FindIn(std::move(*this).Final());
}

template <class R>
Result<std::vector<R>> TableDo<R>::FindIn(const Statement& st) const {
  auto r = detail::Prepare(handle_, st);
  if (!r.ok()) return r.TakeError();
  return ReadRows(st, **r);
}

// Inserts the rows and writes database-made keys back into them where they can be told. The way is
// chosen in order: split by bound values, derive the keys from one id, split numbered rows from
// keyed ones, insert without reading keys, insert with RETURNING. Both splits call this method
// again on a transaction's handle with smaller sets of rows.
template <class R>
Error TableDo<R>::InsertRows(const Statement& st, std::span<R* const> rows, const Handle& on,
                             const OnConflict* conflict, bool saving) const {
  auto r = detail::Prepare(on, st);
  if (!r.ok()) return r.TakeError();
  const int64_t now = util::NowUnix();
  const int stamp = detail::AutoUpdateColumn(Table());
  // A save rewrites existing rows, so the update stamp is renewed in the row objects first. It
  // must precede BuildInsert, which takes its values from them.
  if (saving && stamp >= 0) {
    for (R* row : rows) model::SetValue(*row, static_cast<size_t>(stamp), db::Value{now});
  }
  detail::DbKeys keys;
  // BuildInsert also reports through keys whether all, some or none of the rows leave their key to
  // the database; the branches below depend on it.
  query::InsertRows ins = detail::BuildInsert<R>(rows, SelectedOwnColumns(st), st.omit, now, &keys);
  const int key = Table().PrimaryKeyColumn();
  // More rows than one statement may bind values for go in several statements, all or none;
  // the reserve leaves room for the values of a conflict clause.
  constexpr size_t kReserve = 256;
  // With room for 1000 values and 10 columns, (1000 - 256) / 10 gives 74 rows a statement, so 200
  // rows go as 74, 74 and 52. The inner max avoids a division by zero, the outer one keeps the
  // loop below advancing.
  const size_t fit = std::max<size_t>(
      1, ((*r)->MaxBoundValues() - kReserve) / std::max<size_t>(1, ins.columns.size()));
  if (rows.size() > fit) {
    return on->Transaction(ctx(), [&](db::Executor& tx) -> Error {
      Handle in(tx);
      for (size_t i = 0; i < rows.size(); i += fit) {
        const size_t n = std::min(fit, rows.size() - i);
        // The inner call must use the transaction's handle, not the outer one, or its statements
        // would fall outside the all-or-none unit.
        if (Error e = InsertRows(st, rows.subspan(i, n), in, conflict, saving)) return e;
      }
      return Error();
    });
  }

  // A statement whose rows are all numbered by the database, and that skips or rewrites none,
  // numbers them consecutively where the engine says so: one key tells every key.
  const Renderer::InsertedKeys told = (*r)->KeysOfInsert();
  // A conflict clause from the caller may skip rows, which breaks the count from one id to the
  // next; the upsert of a save skips none.
  if (keys == detail::DbKeys::kAll && (!conflict || saving) &&
      told != Renderer::InsertedKeys::kReturning) {
    Sql sql = (*r)->Insert(st, ins, conflict, {});
    auto res = detail::RunExec(on, ctx(), sql, st.debug);
    if (!res.ok()) return res.TakeError();
    // The engine reports either the first id or the last. For three rows and a reported 12, the
    // first case gives keys 12, 13, 14; the second starts at 12 - 3 + 1 = 10 and gives 10, 11, 12.
    int64_t first = told == Renderer::InsertedKeys::kFirstId
                        ? res->last_insert_id
                        : res->last_insert_id - static_cast<int64_t>(rows.size()) + 1;
    for (size_t i = 0; i < rows.size(); ++i) {
      model::SetValue(*rows[i], static_cast<size_t>(key),
                      db::Value{first + static_cast<int64_t>(i)});
    }
    return Error();
  }
  if (keys == detail::DbKeys::kSome && !(*r)->SupportsReturning() && (!conflict || saving)) {
    // Without RETURNING only an insert of numbered rows alone tells their keys: those rows
    // first, then the rows with keys of their own, together or not at all.
    std::vector<R*> numbered, given;
    // Neither list comes back to this branch: in the first all keys are left to the database, in
    // the second none.
    for (R* row : rows) {
      (model::IsZero(*row, static_cast<size_t>(key)) ? numbered : given).push_back(row);
    }
    return on->Transaction(ctx(), [&](db::Executor& tx) -> Error {
      Handle in(tx);
      if (Error e = InsertRows(st, numbered, in, conflict, saving)) return e;
      return InsertRows(st, given, in, conflict, saving);
    });
  }
  // Runs after the splits, so each part moves the numbering for its own rows, and before the
  // insert, which may draw new numbers. With no given key it returns without a query.
  if (Error e = detail::NumberKeysPastGiven(on, ctx(), **r, st, rows)) return e;
  // Rows that left their key to the database keep a zero key when this path is taken for want of
  // RETURNING.
  if (keys == detail::DbKeys::kNone || !(*r)->SupportsReturning()) {
    Sql sql = (*r)->Insert(st, ins, conflict, {});
    auto res = detail::RunExec(on, ctx(), sql, st.debug);
    return res.ok() ? Error() : res.TakeError();
  }
  // Some keys come from the database: read them back. Those not given by a row are the new
  // ones, handed out in ascending order as the rows were inserted.
  const model::Column* key_col = &Table().columns[static_cast<size_t>(key)];
  Sql sql = (*r)->Insert(st, ins, conflict, std::span<const model::Column* const>(&key_col, 1));
  auto rs = detail::RunQuery(on, ctx(), sql, st.debug);
  if (!rs.ok()) return rs.TakeError();
  // A multiset, so that each returned key strikes out one given key and no more. For rows with
  // keys 0, 7, 0 and returned keys 10, 7, 11, the 7 is struck out and 10 and 11 go to the first
  // and third row.
  std::multiset<int64_t> given;
  std::vector<R*> numbered;
  for (R* row : rows) {
    if (model::IsZero(*row, static_cast<size_t>(key))) {
      numbered.push_back(row);
    } else {
      given.insert(detail::As<int64_t>(model::GetValue(*row, static_cast<size_t>(key))));
    }
  }
  std::vector<int64_t> fresh;
  for (const auto& row : rs->rows) {
    if (row.empty()) continue;
    int64_t k = detail::As<int64_t>(row[0]);
    auto it = given.find(k);
    if (it != given.end()) {
      given.erase(it);
    } else {
      fresh.push_back(k);
    }
  }
  // RETURNING promises no order of rows, so the order is restored here before keys are paired with
  // rows.
  std::sort(fresh.begin(), fresh.end());
  // A row skipped on conflict has no key; then which key is whose is unknown, and none is set.
  if (fresh.size() == numbered.size()) {
    for (size_t i = 0; i < numbered.size(); ++i) {
      model::SetValue(*numbered[i], static_cast<size_t>(key), db::Value{fresh[i]});
    }
  }
  return Error();
}

// An empty list succeeds without touching the database. The conflict clause is passed as a bare
// pointer into st, which outlives the call.
template <class R>
Error TableDo<R>::Create(std::span<R* const> rows) const {
  if (rows.empty()) return Error();
  Statement st = Final();
  return InsertRows(st, rows, handle_, st.conflict.get(), false);
}

template <class R>
Error TableDo<R>::CreateInBatches(std::span<R* const> rows, int64_t batch_size) const {
  if (rows.empty()) return Error();
  // A size below 1 would keep the loop below from advancing.
  if (batch_size < 1) return ErrEmptySlice();
  Statement st = Final();
  // Checked before the transaction opens, so a statement that cannot be prepared costs none.
  // InsertRows prepares again for the transaction's own handle.
  auto r = detail::Prepare(handle_, st);
  if (!r.ok()) return r.TakeError();
  // All batches or none: one transaction of their own, or a savepoint inside the caller's.
  return handle_->Transaction(ctx(), [&](db::Executor& tx) -> Error {
    Handle on(tx);
    for (size_t i = 0; i < rows.size(); i += static_cast<size_t>(batch_size)) {
      // 250 rows in batches of 100 go as 100, 100 and 50. A batch too large for one statement is
      // split further inside InsertRows.
      size_t n = std::min(rows.size() - i, static_cast<size_t>(batch_size));
      if (Error e = InsertRows(st, rows.subspan(i, n), on, st.conflict.get(), false)) return e;
    }
    return Error();
  });
}

// Inserts each row, or updates the stored one with the same primary key. The upsert built here is
// used in place of a conflict clause set on the chain.
template <class R>
Error TableDo<R>::Save(std::span<R* const> rows) const {
  if (rows.empty()) return Error();
  Statement st = Final();
  int key = Table().PrimaryKeyColumn();
  if (key < 0) return Error::Plain("table has no primary key");
  OnConflict upsert;
  upsert.columns.push_back(detail::OwnColumn(st, static_cast<size_t>(key)));
  upsert.update_all = true;
  return InsertRows(st, rows, handle_, &upsert, true);
}

// Fills one of three shapes, chosen at compile time: a list with one record per row, a single
// record from the first row, or a single value from the first column.
template <class R>
template <class D>
Error TableDo<R>::Scan(D* result) const {
  Statement st = Final();
  auto r = detail::Prepare(handle_, st);
  if (!r.ok()) return r.TakeError();
  SelectSql sel = (*r)->Select(st);
  auto rs = detail::RunQuery(handle_, ctx(), sel.sql, st.debug);
  if (!rs.ok()) return rs.TakeError();
  // No rows is a success, and *result stays as the caller passed it, a list with its old elements
  // included.
  if (rs->rows.empty()) return Error();
  auto names = detail::ResultNames(sel.columns(), rs->columns);
  if constexpr (detail::IsVector<D>::value) {
    using T = typename D::value_type;
    static_assert(ScanRecord<T>, "Scan fills lists of row types or of types with ScanFields");
    result->clear();
    result->reserve(rs->rows.size());
    for (const auto& row : rs->rows) {
      T rec{};
      detail::DecodeRecord(&rec, row, names);
      result->push_back(std::move(rec));
    }
  } else if constexpr (ScanRecord<D>) {
    detail::DecodeRecord(result, rs->rows.front(), names);
  } else {
    // Goes through all the rows, so with several of them a later row's value is assigned over an
    // earlier one's.
    for (const auto& row : rs->rows) {
      if (!row.empty()) detail::AssignValue(result, row[0]);
    }
  }
  return Error();
}

template <class R>
Result<int64_t> TableDo<R>::Count() const& {
  if (scopes_.empty()) return CountIn(st_);
  return CountIn(Final());
}
template <class R>
Result<int64_t> TableDo<R>::Count() && {
  return CountIn(std::move(*this).Final());
}

template <class R>
Result<int64_t> TableDo<R>::CountIn(const Statement& st) const {
  auto r = detail::Prepare(handle_, st);
  if (!r.ok()) return r.TakeError();
  return detail::RunCount(handle_, ctx(), (*r)->Count(st), st.debug);
}

template <class R>
template <class C, class T>
requires std::derived_from<C, Field> Error TableDo<R>::Pluck(const C& column, std::vector<T>* out)
const {
  Statement st = Final();
  // A selection of exactly one item already on the chain wins, and the column argument is then not
  // used. Otherwise the argument replaces the whole selection.
  if (st.select.size() != 1) {
    // An invalid column has to be recorded on the statement before Prepare looks at it.
    if (column.node()->kind == Node::Kind::kError) st.Fail(column.node()->text);
    st.select = {column.node()};
  }
  auto r = detail::Prepare(handle_, st);
  if (!r.ok()) return r.TakeError();
  SelectSql sel = (*r)->Select(st);
  auto rs = detail::RunQuery(handle_, ctx(), sel.sql, st.debug);
  if (!rs.ok()) return rs.TakeError();
  out->clear();
  out->reserve(rs->rows.size());
  // A row without values still adds a default T, so the list keeps one element per row.
  for (const auto& row : rs->rows) out->push_back(row.empty() ? T{} : detail::As<T>(row[0]));
  return Error();
}

// Locks the matching rows for the rest of the transaction and discards what it reads. Transactions
// that lock overlapping rows take them in the same key order, so they wait for each other instead
// of deadlocking.
template <class R>
Error TableDo<R>::LockInKeyOrder() const {
  // Outside a transaction the locks would end with the statement, and SQLite has no row locks.
  // Success therefore does not mean that rows were locked.
  if (!handle_ || !handle_->InTx() || handle_->dialect() == db::Dialect::kSqlite) return Error();
  Statement st = Final();
  const int key = Table().PrimaryKeyColumn();
  if (key < 0) return Error();
  const NodePtr key_node = node::Column(detail::OwnColumn(st, static_cast<size_t>(key)));
  // Selection and order are replaced, while conditions and any limit of the chain stay and decide
  // which rows are locked.
  st.select = {key_node};
  st.order = {{key_node, false}};
  st.for_update = true;
  auto r = detail::Prepare(handle_, st);
  if (!r.ok()) return r.TakeError();
  SelectSql sel = (*r)->Select(st);
  auto rs = detail::RunQuery(handle_, ctx(), sel.sql, st.debug);
  return rs.ok() ? Error() : rs.TakeError();
}

// Hands out the first row undecoded. No limit is added, so the whole result is fetched, and an
// empty result gives a RowResult without an error rather than ErrRecordNotFound.
template <class R>
RowResult TableDo<R>::Row() const {
  Statement st = Final();
  auto r = detail::Prepare(handle_, st);
  if (!r.ok()) return RowResult(r.TakeError());
  SelectSql sel = (*r)->Select(st);
  auto rs = detail::RunQuery(handle_, ctx(), sel.sql, st.debug);
  if (!rs.ok()) return RowResult(rs.TakeError());
  if (rs->rows.empty()) return RowResult(Error());
  return RowResult(std::move(rs->rows.front()));
}

// The common end of RunUpdate, both Updates and the soft delete. It takes over the statement and
// prepares it itself, since RunUpdate hands it over unprepared.
template <class R>
WriteResult TableDo<R>::RunSets(Statement st, std::vector<query::Assign> sets) const {
  auto r = detail::Prepare(handle_, st);
  if (!r.ok()) return {0, r.TakeError()};
  // An update without a condition would rewrite the whole table, so it is refused before any SQL
  // is sent.
  if (st.where.empty()) return {0, ErrMissingWhereClause()};
  Sql sql = (*r)->Update(st, sets);
  auto res = detail::RunExec(handle_, ctx(), sql, st.debug);
  if (!res.ok()) return {0, res.TakeError()};
  return {res->rows_affected, Error()};
}

template <class R>
WriteResult TableDo<R>::RunUpdate(std::vector<Assignment> assignments, bool stamp) const {
  // Works on a second object built from the final statement: this method is const, and CheckAssign
  // is called on the object whose statement is run in the end.
  TableDo d(handle_, Final());
  std::vector<query::Assign> sets;
  sets.reserve(assignments.size() + 1);
  for (const auto& a : assignments) {
    if (d.CheckAssign(a)) sets.push_back({a.column(), a.value()});
  }
  int u = detail::AutoUpdateColumn(Table());
  if (stamp && u >= 0) {
    const model::Column* uc = &Table().columns[static_cast<size_t>(u)];
    // A stamp the caller assigns wins; adding the automatic one as well would set the same column
    // twice.
    bool named = std::any_of(sets.begin(), sets.end(),
                             [&](const query::Assign& s) { return s.column.column == uc; });
    if (!named) {
      sets.push_back(
          {detail::OwnColumn(d.st_, static_cast<size_t>(u)), node::Value(util::NowUnix())});
    }
  }
  return RunSets(std::move(d.st_), std::move(sets));
}

// Writes a row object's fields. Without a selection only non-zero fields are written, so a zero
// reaches the database only when its column is selected.
template <class R>
WriteResult TableDo<R>::Updates(R* row) const {
  Statement st = Final();
  const auto& table = Table();
  const int key = table.PrimaryKeyColumn();
  // A non-zero key narrows the update to that row, on top of the chain's conditions. With a zero
  // key those conditions alone decide, and there must be some.
  if (key >= 0 && !model::IsZero(*row, static_cast<size_t>(key))) {
    detail::AndWith(st, node::Binary(Op::kEq, node::Column(detail::OwnColumn(st, key)),
                                     node::Value(model::GetValue(*row, static_cast<size_t>(key)))));
  }
  auto r = detail::Prepare(handle_, st);
  if (!r.ok()) return {0, r.TakeError()};
  if (st.where.empty()) return {0, ErrMissingWhereClause()};
  const auto selected = SelectedOwnColumns(st);
  const int u = detail::AutoUpdateColumn(table);
  std::vector<query::Assign> sets;
  for (size_t i = 0; i < table.columns.size(); ++i) {
    const model::Column* c = &table.columns[i];
    // The key identifies the row and is not rewritten. The update stamp is left to the step after
    // the loop, so the row's old stamp is never sent.
    if (static_cast<int>(i) == key || static_cast<int>(i) == u || detail::Contains(st.omit, c)) {
      continue;
    }
    // For a row with a = 0 and b = 5, no selection writes b alone; selecting a writes a = 0 and
    // leaves b out.
    bool write = selected.empty() ? !model::IsZero(*row, i) : detail::Contains(selected, c);
    if (write) sets.push_back({detail::OwnColumn(st, i), node::Value(model::GetValue(*row, i))});
  }
  // The stamp is written even when a selection does not name it; only omitting it prevents that.
  // The row object gets the same time before the statement runs, so it keeps the new stamp even if
  // the update fails.
  if (u >= 0 && !detail::Contains(st.omit, &table.columns[static_cast<size_t>(u)])) {
    int64_t now = util::NowUnix();
    model::SetValue(*row, static_cast<size_t>(u), db::Value{now});
    sets.push_back({detail::OwnColumn(st, static_cast<size_t>(u)), node::Value(now)});
  }
  // Nothing to write counts as success with zero rows affected.
  if (sets.empty()) return {};
  return RunSets(std::move(st), std::move(sets));
}

// Writes the named values as they are, zeros included. Unlike the overload for a row, it adds no
// condition on the key and does not skip the key column.
template <class R>
WriteResult TableDo<R>::Updates(const std::map<std::string, db::Value>& values) const {
  Statement st = Final();
  const auto& table = Table();
  const auto selected = SelectedOwnColumns(st);
  const int u = detail::AutoUpdateColumn(table);
  bool stamp_named = false;
  std::vector<query::Assign> sets;
  for (const auto& [name, value] : values) {
    int i = table.Find(name);
    // Names are tried as column names first, then as field names, so a column wins where both
    // would match.
    if (i < 0) {
      for (size_t j = 0; j < table.columns.size(); ++j) {
        if (name == table.columns[j].field) i = static_cast<int>(j);
      }
    }
    if (i < 0) {
      // Recorded on the statement rather than returned; Prepare comes after the loop for that
      // reason, and nothing is written when one name is unknown.
      st.Fail("unknown column: " + name);
      break;
    }
    const model::Column* c = &table.columns[static_cast<size_t>(i)];
    // Noted before the omit and selection checks: a stamp that is named but not selected is left
    // out and not replaced by the automatic one.
    if (i == u) stamp_named = true;
    if (detail::Contains(st.omit, c)) continue;
    if (!selected.empty() && !detail::Contains(selected, c)) continue;
    sets.push_back({detail::OwnColumn(st, static_cast<size_t>(i)), node::Value(value)});
  }
  if (u >= 0 && !stamp_named &&
      !detail::Contains(st.omit, &table.columns[static_cast<size_t>(u)])) {
    sets.push_back({detail::OwnColumn(st, static_cast<size_t>(u)), node::Value(util::NowUnix())});
  }
  auto r = detail::Prepare(handle_, st);
  if (!r.ok()) return {0, r.TakeError()};
  if (st.where.empty()) return {0, ErrMissingWhereClause()};
  if (sets.empty()) return {};
  return RunSets(std::move(st), std::move(sets));
}

// Deletes what the chain's conditions match, narrowed to the keys of the given models if there are
// any. Models of a table without a primary key add no condition.
template <class R>
WriteResult TableDo<R>::Delete(std::span<R* const> models) const {
  Statement st = Final();
  const auto& table = Table();
  const int key = table.PrimaryKeyColumn();
  if (!models.empty() && key >= 0) {
    std::vector<db::Value> keys;
    for (R* m : models) keys.push_back(model::GetValue(*m, static_cast<size_t>(key)));
    detail::AndWith(st, node::Binary(Op::kIn, node::Column(detail::OwnColumn(st, key)),
                                     node::List(std::move(keys))));
  }
  auto r = detail::Prepare(handle_, st);
  if (!r.ok()) return {0, r.TakeError()};
  // Checked after the key condition is added, so models alone suffice; with neither models nor
  // conditions the whole table would go.
  if (st.where.empty()) return {0, ErrMissingWhereClause()};
  const int del = table.SoftDeleteColumn();
  // A table with a soft delete column loses its rows for good only when the statement is unscoped.
  if (del >= 0 && !st.unscoped) {
    // A soft delete stamps the live rows; nothing else of them changes.
    std::vector<query::Assign> sets{
        {detail::OwnColumn(st, static_cast<size_t>(del)), node::Value(util::NowUnix())}};
    return RunSets(std::move(st), std::move(sets));
  }
  Sql sql = (*r)->Delete(st);
  auto res = detail::RunExec(handle_, ctx(), sql, st.debug);
  if (!res.ok()) return {0, res.TakeError()};
  return {res->rows_affected, Error()};
}

// Returns one page with the total number of matching rows, and saves the count query when the page
// itself reveals the total.
template <class R>
Page<R> TableDo<R>::FindByPage(int64_t offset, int64_t limit) const {
  Page<R> page;
  auto rows = Offset(offset).Limit(limit).Find();
  if (!rows.ok()) {
    page.error = rows.TakeError();
    return page;
  }
  page.result = std::move(*rows);
  // Offset 40 and limit 20 with 7 rows read give a total of 47. A full page may have more behind
  // it and an empty one may lie past the end, so both need the count.
  const int64_t n = static_cast<int64_t>(page.result.size());
  // A page that is neither empty nor full is the last one: its end is the total.
  if (limit > 0 && n > 0 && n < limit) {
    // A negative offset skips nothing, so it must not lower the total.
    page.count = std::max<int64_t>(offset, 0) + n;
    return page;
  }
  auto count = Offset(-1).Limit(-1).Count();
  if (!count.ok()) {
    page.error = count.TakeError();
    return page;
  }
  page.count = *count;
  return page;
}

// Passes each row of the page to fn and returns the same total as FindByPage. After fn's first
// error it is not called again, and that error is returned once the read has ended.
template <class R>
Result<int64_t> TableDo<R>::FindByPageEach(int64_t offset, int64_t limit, const RowFn& fn) const {
  Statement st = Offset(offset).Limit(limit).Final();
  auto r = detail::Prepare(handle_, st);
  if (!r.ok()) return r.TakeError();
  Error failed;
  int64_t n = 0;
  if (SelectSql sel = (*r)->Select(st); sel.whole_row) {
    const auto take = [&](const db::RowView& v) {
      ++n;
      if (failed) return;
      R row{};
      detail::ReadWholeRow(row, v);
      failed = fn(std::move(row));
    };
    auto read = detail::RunQueryEach(handle_, ctx(), sel.sql, st.debug, take, true);
    if (!read.ok()) return read.TakeError();
  } else {
    // A partial selection cannot be decoded as it streams, so its rows are all in memory before fn
    // sees the first.
    auto rows = ReadRows(st, **r);
    if (!rows.ok()) return rows.TakeError();
    for (R& row : *rows) {
      ++n;
      if (!failed) failed = fn(std::move(row));
    }
  }
  if (failed) return failed;
  // The same total as FindByPage: the end of a last page, else the count. Rows read to the end
  // from the start are all of them, and no count is needed.
  if (limit > 0 && n > 0 && n < limit) return std::max<int64_t>(offset, 0) + n;
  if (limit <= 0 && offset <= 0) return n;
  return Offset(-1).Limit(-1).Count();
}

// Reads whole rows that each carry one extra integer, such as a key from a joined table, and
// returns the pairs in result order.
template <class R>
Result<std::vector<std::pair<int64_t, R>>> TableDo<R>::FindKeyed() const {
  Statement st = Final();
  auto r = detail::Prepare(handle_, st);
  if (!r.ok()) return r.TakeError();
  SelectSql sel = (*r)->Select(st);
  const std::vector<ResultColumn>& cols = sel.columns();
  const size_t fields = Table().columns.size();
  // Rows are decoded by position, so the select must list the table's columns in their declared
  // order and then exactly one more. The check runs before the query and stops at the first
  // mismatch.
  bool shaped = cols.size() == fields + 1;
  for (size_t i = 0; shaped && i < fields; ++i) shaped = cols[i].own == &Table().columns[i];
  if (!shaped) return Error::Plain("a keyed read selects the whole row, then one key");
  std::vector<std::pair<int64_t, R>> out;
  auto n = detail::RunQueryEach(handle_, ctx(), sel.sql, st.debug, [&](const db::RowView& row) {
    auto& [key, rec] = out.emplace_back();
    detail::ReadWholeRow(rec, row);
    // Positions count from 0, so with five fields the extra key is at position 5.
    key = row.size() > fields ? detail::ReadAs<int64_t>(row, fields) : 0;
  });
  if (!n.ok()) return n.TakeError();
  return out;
}

// Reads batch after batch into *dest and calls fc on each that is not empty, until the rows, the
// limit or fc's success ends. *dest holds the latest batch only.
template <class R>
Error TableDo<R>::BatchedRead(std::vector<R>* dest, int64_t batch_size, const BatchFn& fc) const {
  if (batch_size < 1) return Error::Plain("batch size must be at least 1");
  Statement st = Final();
  auto r = detail::Prepare(handle_, st);
  if (!r.ok()) return r.TakeError();
  const int key = Table().PrimaryKeyColumn();
  if (key < 0) return Error::Plain("table has no primary key");
  const ColumnRef key_ref = detail::OwnColumn(st, static_cast<size_t>(key));
  // Batches continue after the last key read, which is only sound in key order: any other
  // order of the object would skip or repeat rows, so the key alone orders the reads.
  st.order = {{node::Column(key_ref), false}};
  // The chain's limit caps all batches together; it is kept here because each batch sets a limit
  // of its own.
  const std::optional<int64_t> cap = st.limit;
  if (cap && batch_size > *cap) batch_size = *cap;

  Statement cur = st;
  int64_t total = 0;
  for (int batch = 1;; ++batch) {
    // With a cap of 250 and batches of 100 the reads ask for 100, 100 and 50.
    int64_t want = cap ? std::min(batch_size, *cap - total) : batch_size;
    cur.limit = want;
    auto rows = ReadRows(cur, **r);
    if (!rows.ok()) return rows.TakeError();
    *dest = std::move(*rows);
    total += static_cast<int64_t>(dest->size());
    if (!dest->empty()) {
      if (Error e = fc(*dest, batch)) return e;
    }
    // A short batch means the rows have run out or the cap has cut it, so no further query is
    // needed.
    if (static_cast<int64_t>(dest->size()) < batch_size) return Error();
    // Needed when the cap is a multiple of the batch size: with 200 and 100 the second batch is
    // full, and a third would ask for 0 rows.
    if (cap && total >= *cap) return Error();
    // The next batch starts after the last key read, never at an offset.
    cur = st;
    // The offset belongs to the first batch alone; the key condition already starts past the
    // skipped rows. Since cur begins again from st, key conditions do not pile up from batch to
    // batch.
    cur.offset.reset();
    detail::AndWith(cur, node::Binary(Op::kGt, node::Column(key_ref),
                                      node::Value(model::GetValue(dest->back(), key))));
  }
}

// Gathers the rows of all batches while fc sees them one batch at a time. When fc or a read fails,
// the error is returned next to the rows gathered so far.
template <class R>
BatchResult<R> TableDo<R>::FindInBatch(int64_t batch_size, const BatchFn& fc) const {
  BatchResult<R> out;
  std::vector<R> buf;
  // A negative size would turn into a huge reservation; it is taken as 0 here, and BatchedRead
  // then rejects it.
  buf.reserve(static_cast<size_t>(std::max<int64_t>(batch_size, 0)));
  out.error = BatchedRead(&buf, batch_size, [&](const std::vector<R>& rows, int batch) -> Error {
    // The batch joins the results whatever fc does, a throw included.
    struct Append {
      std::vector<R>& to;
      const std::vector<R>& from;
      // Copies rather than moves, because BatchedRead still takes the last key from the buffer
      // after fc returns.
      ~Append() { to.insert(to.end(), from.begin(), from.end()); }
    } append{out.results, rows};
    return fc(rows, batch);
  });
  return out;
}

}  // namespace lr::query
