/*
 * Turns a Statement into SQL text with its bound arguments. Select, Count, Insert, Update and
 * Delete write their clauses in order and use Expr for the expressions inside them, while From and
 * Expr call SelectBody again for derived tables and subqueries. Text and arguments grow together
 * in one Sql, so arguments must be added in the order in which their placeholders are written.
 * What differs between databases sits in virtual methods whose defaults are here, and RendererFor
 * picks the renderer for a dialect. A per-thread cache keeps whole-row column lists between
 * statements.
 */
#include "internal/data/query/renderer.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "internal/data/query/like_shape.h"
#include "internal/data/query/mysql_renderer.h"
#include "internal/data/query/pg_renderer.h"
#include "internal/data/query/sqlite_renderer.h"

namespace lr::query {

namespace {

// Each operator carries its own spaces, because Expr writes the operands directly against it.
const char* OpText(Op op) {
  switch (op) {
    case Op::kEq:
      return " = ";
    case Op::kNeq:
      return " <> ";
    case Op::kGt:
      return " > ";
    case Op::kGte:
      return " >= ";
    case Op::kLt:
      return " < ";
    case Op::kLte:
      return " <= ";
    case Op::kLike:
      return " LIKE ";
    case Op::kNotLike:
      return " NOT LIKE ";
    case Op::kIn:
      return " IN ";
    case Op::kNotIn:
      return " NOT IN ";
    case Op::kAdd:
      return " + ";
    case Op::kSub:
      return " - ";
    case Op::kMul:
      return " * ";
    case Op::kDiv:
      return " / ";
  }
  return " ";
}

// The bound pattern of a LIKE or NOT LIKE node; nullptr for any other node.
const std::string* LikePattern(const Node& n) {
  // A pattern that is a column or another expression, or a bound value that is not a string, also
  // gives nullptr. Expr then writes it through the general binary path without reshaping it.
  if (n.op != Op::kLike && n.op != Op::kNotLike) return nullptr;
  const Node& rhs = *n.children[1];
  return rhs.kind == Node::Kind::kValue ? std::get_if<std::string>(&rhs.value) : nullptr;
}

// Each text ends in an open bracket, the fallback included, because Expr closes it after the
// argument.
const char* AggText(Aggregate a) {
  switch (a) {
    case Aggregate::kMax:
      return "MAX(";
    case Aggregate::kSum:
      return "SUM(";
    case Aggregate::kCount:
      return "COUNT(";
  }
  return "(";
}

// The list as a JSON array when it is longer than kInlineListMax and all integers (the only long
// lists: identifiers); otherwise nothing.
std::optional<std::string> LongIntJson(const Node& list) {
  // Up to kInlineListMax entries stay separate placeholders, and a single entry that is not an
  // int64 sends the whole list back to them. A long list that starts 5, 7, 9 comes out as [5,7,9
  // and so on, closed by a bracket.
  if (list.list.size() <= kInlineListMax) return std::nullopt;
  std::string json = "[";
  json.reserve(list.list.size() * 12);
  for (const db::Value& v : list.list) {
    const int64_t* i = std::get_if<int64_t>(&v);
    if (i == nullptr) return std::nullopt;
    if (json.size() > 1) json += ',';
    json += std::to_string(*i);
  }
  json += ']';
  return json;
}

// Tells whether a node writes a bare AND or OR chain, which needs brackets when other text stands
// beside it. A chain of one element does not count: it brackets its own child where that child
// needs it.
bool Composite(const NodePtr& n) {
  return (n->kind == Node::Kind::kAnd && n->children.size() > 1) ||
         (n->kind == Node::Kind::kGroup && n->entries.size() > 1);
}

// Entries in the order they are written: a first entry joined by OR trades places with the
// first one joined by AND, so the text never starts with OR.
std::vector<WhereEntry> Ordered(const std::vector<WhereEntry>& in) {
  std::vector<WhereEntry> out;
  out.reserve(in.size());
  for (const auto& e : in) {
    if (e.cond) out.push_back(e);
  }
  // For OR a, AND b, OR c this gives b, a, c, written as b OR a OR c. If all are joined by OR
  // nothing moves, because Entries leaves out the first entry's joiner.
  if (!out.empty() && out.front().is_or) {
    auto it = std::find_if(out.begin(), out.end(), [](const WhereEntry& e) { return !e.is_or; });
    if (it != out.end()) std::swap(out.front(), *it);
  }
  return out;
}

// The entries as they are when they need no reordering, else an ordered copy in scratch: most
// statements need none, and copying them costs a reference count per condition.
const std::vector<WhereEntry>& OrderedView(const std::vector<WhereEntry>& in,
                                           std::vector<WhereEntry>& scratch) {
  // A null condition also forces the copy, since Ordered must drop it before joiners are written.
  // The result may refer to scratch, so the caller keeps scratch alive for as long as it reads the
  // list.
  bool as_is = in.empty() || !in.front().is_or;
  for (size_t i = 0; as_is && i < in.size(); ++i) as_is = in[i].cond != nullptr;
  if (as_is) return in;
  scratch = Ordered(in);
  return scratch;
}

bool HasOr(const std::vector<WhereEntry>& ordered) {
  // Starts at the second entry, because the joiner of the first is never written.
  for (size_t i = 1; i < ordered.size(); ++i) {
    if (ordered[i].is_or) return true;
  }
  return false;
}

}  // namespace

// Adds nothing by default. From, Update and Delete call it right after the table name and alias,
// so a dialect's text lands there. The index name can be null: Update and Delete pass it so.
void Renderer::KeyOnly(std::string&, const char*) const {}

void Renderer::LockRows(std::string& out) const {
  out += " FOR UPDATE";
}

// Where repeats this test through the column index it needs anyway, so a change to when live rows
// are filtered belongs in both places.
bool Renderer::AddsLiveCondition(const Statement& st) {
  return !st.unscoped && st.SoftDeleted();
}

void Renderer::LimitOffset(Sql& out, const std::optional<int64_t>& limit,
                           const std::optional<int64_t>& offset) const {
  // Presence is tested, not the value, so a limit of 0 is written and bound like any other.
  if (limit) {
    out.text += " LIMIT ?";
    out.args.emplace_back(*limit);
  }
  if (offset) {
    out.text += " OFFSET ?";
    out.args.emplace_back(*offset);
  }
}

void Renderer::Column(std::string& out, const ColumnRef& ref, const Scope& sc) const {
  // With the statement's own qualifier t, column id is written as id, or as t.id when the scope
  // asks for qualified names. A different qualifier is written in both cases, an empty one in
  // neither. A reference without a column becomes a star.
  bool own = !sc.qualify && ref.qualifier.view() == sc.st->qualifier();
  if (!own && !ref.qualifier.empty()) {
    Ident(out, ref.qualifier.view());
    out += '.';
  }
  if (ref.column) {
    Ident(out, ref.column->name);
  } else {
    out += '*';
  }
}

void Renderer::Operand(Sql& out, const NodePtr& n, const Scope& sc) const {
  const bool paren = n->kind == Node::Kind::kBinary;
  if (paren) out.text += '(';
  Expr(out, n, sc);
  if (paren) out.text += ')';
}

// Writes one node and recurses into its children. Each case adds arguments where it writes their
// placeholders; swapping two such steps would bind values to the wrong ones. Brackets around an
// AND, OR or binary child are decided by the parent, which knows what stands beside it.
void Renderer::Expr(Sql& out, const NodePtr& n, const Scope& sc) const {
  switch (n->kind) {
    case Node::Kind::kColumn:
      Column(out.text, n->column, sc);
      return;
    case Node::Kind::kValue:
      out.text += '?';
      out.args.push_back(n->value);
      return;
    case Node::Kind::kList:
      out.text += '(';
      for (size_t i = 0; i < n->list.size(); ++i) {
        if (i) out.text += ", ";
        out.text += '?';
        out.args.push_back(n->list[i]);
      }
      out.text += ')';
      return;
    case Node::Kind::kBinary: {
      const NodePtr& rhs = n->children[1];
      // The left operand is not written in this case, so its arguments are not bound either. The
      // NOT IN form is true even for rows where the left side is NULL.
      if ((n->op == Op::kIn || n->op == Op::kNotIn) && rhs->kind == Node::Kind::kList &&
          rhs->list.empty()) {
        // Nothing is a member of an empty list; not every engine accepts "IN ()".
        out.text += n->op == Op::kIn ? "1 = 0" : "1 = 1";
        return;
      }
      if ((n->op == Op::kIn || n->op == Op::kNotIn) && rhs->kind == Node::Kind::kList) {
        // A long integer list is handed to the dialect as one JSON string instead of one
        // placeholder per entry. Lists that LongIntJson turns down go on to the general path and
        // its kList case.
        if (auto json = LongIntJson(*rhs)) {
          LongIntList(out, *n, *json, sc);
          return;
        }
      }
      if (const std::string* p = LikePattern(*n)) {
        if (p->find('\0') != std::string::npos) {
          // No stored text holds a NUL: PostgreSQL cannot store one, and SQLite's LIKE ends the
          // pattern there, which would match every row.
          if (n->op == Op::kLike) {
            out.text += "1 = 0";
          } else {
            // Any text satisfies NOT LIKE here, but a NULL operand must still not match, as with
            // an ordinary NOT LIKE.
            Expr(out, n->children[0], sc);
            out.text += " IS NOT NULL";
          }
          return;
        }
        const LikeShape shape = ShapeLike(*p);
        const bool negated = n->op == Op::kNotLike;
        // Up to this limit the match stands alone and carries the negation itself. The guarded
        // form below puts NOT in front of the whole bracket instead.
        if (shape.least <= kLikeGuardFrom) {
          LikeMatch(out, n->children[0], negated, shape.pattern, false, sc);
          return;
        }
        // A long pattern is matched only on texts long enough to hold it: a keyword longer than
        // every stored text costs a length per row, never a match.
        if (negated) out.text += "NOT ";
        // If least is n, a text of length n - 1 fails the length test, which makes LIKE false and
        // NOT LIKE true; a NULL text gives NULL for both. The left operand is written twice, so
        // its arguments are bound twice, with the length between them and the pattern last.
        out.text += '(';
        out.text += LengthFunction();
        out.text += '(';
        Expr(out, n->children[0], sc);
        out.text += ") >= ? AND ";
        out.args.emplace_back(static_cast<int64_t>(shape.least));
        LikeMatch(out, n->children[0], false, shape.pattern, true, sc);
        out.text += ')';
        return;
      }
      // Nested binary nodes are bracketed on either side so that the tree keeps its shape: taking
      // b - c from a is written a - (b - c), not a - b - c.
      for (size_t side = 0; side < 2; ++side) {
        if (side) out.text += Operator(*n);
        const NodePtr& c = n->children[side];
        bool paren = c->kind == Node::Kind::kBinary;
        if (paren) out.text += '(';
        Expr(out, c, sc);
        if (paren) out.text += ')';
      }
      // A pattern bound as a string has already been written by LikeMatch, escape included, so
      // this serves the other patterns.
      if (n->op == Op::kLike || n->op == Op::kNotLike) LikeEscape(out.text);
      return;
    }
    case Node::Kind::kAnd:
      for (size_t i = 0; i < n->children.size(); ++i) {
        if (i) out.text += " AND ";
        bool paren = Composite(n->children[i]);
        if (paren) out.text += '(';
        Expr(out, n->children[i], sc);
        if (paren) out.text += ')';
      }
      return;
    case Node::Kind::kGroup:
      Entries(out, n->entries, true, sc);
      return;
    case Node::Kind::kNot: {
      out.text += "NOT ";
      const NodePtr& c = n->children[0];
      // Without the brackets, NOT a AND b would negate a alone.
      bool paren = Composite(c) || c->kind == Node::Kind::kBinary;
      if (paren) out.text += '(';
      Expr(out, c, sc);
      if (paren) out.text += ')';
      return;
    }
    case Node::Kind::kAggregate:
      out.text += AggText(n->aggregate);
      if (n->distinct) out.text += "DISTINCT ";
      if (n->children.empty()) {
        out.text += '*';
      } else {
        Expr(out, n->children[0], sc);
      }
      out.text += ')';
      return;
    case Node::Kind::kSubquery:
      out.text += '(';
      // The subquery works out its own scope but adds to the same argument list, so its values
      // fall in place between the outer ones.
      SelectBody(out, *n->sub, nullptr);
      out.text += ')';
      return;
    case Node::Kind::kTuple:
      // A single member is written bare; several become (a, b), the form compared with a row of
      // values.
      if (n->children.size() == 1) {
        Expr(out, n->children[0], sc);
        return;
      }
      out.text += '(';
      for (size_t i = 0; i < n->children.size(); ++i) {
        if (i) out.text += ", ";
        Expr(out, n->children[i], sc);
      }
      out.text += ')';
      return;
    case Node::Kind::kCase:
      out.text += "CASE WHEN ";
      Expr(out, n->children[0], sc);
      out.text += " THEN ";
      Expr(out, n->children[1], sc);
      out.text += " ELSE ";
      Expr(out, n->children[2], sc);
      out.text += " END";
      return;
    case Node::Kind::kAlias:
      Expr(out, n->children[0], sc);
      out.text += " AS ";
      Ident(out.text, n->text);
      return;
    case Node::Kind::kWindow:
      // COUNT(*) OVER () puts the total number of rows on each row, counted before LIMIT cuts
      // them. Any other text in the node means ROW_NUMBER.
      if (n->text == "count") {
        out.text += "COUNT(*) OVER ()";
        return;
      }
      out.text += "ROW_NUMBER() OVER (";
      for (size_t i = 0; i < n->children.size(); ++i) {
        out.text += i ? ", " : "PARTITION BY ";
        Expr(out, n->children[i], sc);
      }
      for (size_t i = 0; i < n->order.size(); ++i) {
        out.text += i ? ", " : n->children.empty() ? "ORDER BY " : " ORDER BY ";
        Expr(out, n->order[i].first, sc);
        if (n->order[i].second) out.text += " DESC";
      }
      out.text += ')';
      return;
    case Node::Kind::kNamed:
      Ident(out.text, n->column.qualifier.view());
      out.text += '.';
      Ident(out.text, n->text);
      return;
    case Node::Kind::kError:
      // Never reached: a statement holding a refused node is not rendered.
      out.text += "NULL";
      return;
  }
}

void Renderer::Entries(Sql& out, const std::vector<WhereEntry>& entries, bool paren_composites,
                       const Scope& sc) const {
  std::vector<WhereEntry> scratch;
  const std::vector<WhereEntry>& ordered = OrderedView(entries, scratch);
  // A composite entry is bracketed when something may stand beside it: another entry, or text the
  // caller announces through paren_composites.
  bool paren = paren_composites || ordered.size() > 1;
  for (size_t i = 0; i < ordered.size(); ++i) {
    if (i) out.text += ordered[i].is_or ? " OR " : " AND ";
    bool p = paren && Composite(ordered[i].cond);
    if (p) out.text += '(';
    Expr(out, ordered[i].cond, sc);
    if (p) out.text += ')';
  }
}

void Renderer::Where(Sql& out, const Scope& sc) const {
  const Statement& st = *sc.st;
  std::vector<WhereEntry> scratch;
  const std::vector<WhereEntry>& ordered = OrderedView(st.where, scratch);
  // One scan of the columns finds the soft-delete column for both the test and the text.
  const int del_column = st.unscoped || !st.table ? -1 : st.table->SoftDeleteColumn();
  bool live = del_column >= 0;
  if (ordered.empty() && !live) return;
  out.text += " WHERE ";
  if (!ordered.empty()) {
    // The live-row condition joins the user's conditions as a whole: (a AND b OR c) AND live.
    bool wrap = live && HasOr(ordered);
    // AND binds tighter than OR, so a OR b AND live would let soft-deleted rows through by way of
    // a. A pure AND chain needs no brackets.
    if (wrap) out.text += '(';
    Entries(out, ordered, live, sc);
    if (wrap) out.text += ')';
    if (live) out.text += " AND ";
  }
  // A 0 in the soft-delete column marks a live row. The reference uses the alias when there is
  // one, so that a qualified name matches what From wrote.
  if (live) {
    const model::Column& del = st.table->columns[static_cast<size_t>(del_column)];
    Column(out.text, ColumnRef{st.alias.empty() ? st.table_name : st.alias, st.table, &del}, sc);
    out.text += " = 0";
  }
}

void Renderer::From(Sql& out, const Scope& sc) const {
  const Statement& st = *sc.st;
  out.text += " FROM ";
  Ident(out.text, st.table_name.view());
  if (!st.alias.empty()) {
    out.text += " AS ";
    Ident(out.text, st.alias.view());
  }
  // The hint concerns the leading table, so it is written before the joins. joins_lead counts only
  // when there are joins; by_key asks for it on its own.
  if (st.joins_lead && !st.joins.empty()) {
    KeyOnly(out.text, st.lead_index);
  } else if (st.by_key) {
    KeyOnly(out.text, st.lead_index);
  }
  for (const auto& j : st.joins) {
    out.text += " INNER JOIN ";
    if (j.derived && !j.derived->union_all.empty()) {
      // Each branch wrapped in a derived table of its own, the one form in which all three
      // engines take a branch's ORDER BY and LIMIT.
      out.text += '(';
      // The branches are named lr_u0, lr_u1 and so on, since a derived table needs a name. Each
      // adds its arguments as it is written, ahead of those in this join's ON.
      for (size_t b = 0; b < j.derived->union_all.size(); ++b) {
        if (b) out.text += " UNION ALL ";
        out.text += "SELECT * FROM (";
        SelectBody(out, *j.derived->union_all[b], nullptr);
        out.text += ") AS ";
        Ident(out.text, "lr_u" + std::to_string(b));
      }
      out.text += ") AS ";
      Ident(out.text, j.alias.view());
    } else if (j.derived) {
      out.text += '(';
      SelectBody(out, *j.derived, nullptr);
      out.text += ") AS ";
      Ident(out.text, j.alias.view());
    } else {
      Ident(out.text, j.table.view());
      if (!j.alias.empty()) {
        out.text += ' ';
        Ident(out.text, j.alias.view());
      }
    }
    out.text += " ON ";
    // A join needs at least one condition, as ON is already written. Values bound here come before
    // those of WHERE, as in the text.
    for (size_t i = 0; i < j.on.size(); ++i) {
      if (i) out.text += " AND ";
      bool paren = Composite(j.on[i]);
      if (paren) out.text += '(';
      Expr(out, j.on[i], sc);
      if (paren) out.text += ')';
    }
  }
}

const std::vector<ResultColumn>& Renderer::AllColumns(Sql& out, const Scope& sc) const {
  // The whole-row list of a table is the same text every time: made once per thread.
  struct Key {
    // The qualifier is compared by address, not by text: equal letters stored elsewhere just get
    // an entry of their own. An address must go on holding the same text, since entries are not
    // dropped.
    const Renderer* r;
    const model::TableInfo* t;
    const char* q;
    bool qualify;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      size_t h = std::hash<const void*>()(k.t);
      h ^= std::hash<const void*>()(k.q) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
      h ^= std::hash<const void*>()(k.r) + (h << 6) + (h >> 2);
      return h ^ static_cast<size_t>(k.qualify);
    }
  };
  struct Cached {
    std::string text;
    std::vector<ResultColumn> columns;
  };
  // One map per thread needs no lock. An unordered_map leaves its elements in place when it grows,
  // so the references handed out stay valid while later tables are added.
  static thread_local std::unordered_map<Key, Cached, KeyHash> cache;

  const Statement& st = *sc.st;
  Qualifier own = st.alias.empty() ? st.table_name : st.alias;
  Key key{this, st.table, own.view().data(), sc.qualify};
  auto it = cache.find(key);
  if (it == cache.end()) {
    Cached c;
    for (const auto& col : st.table->columns) {
      if (!c.text.empty()) c.text += ", ";
      Column(c.text, ColumnRef{own, st.table, &col}, sc);
      c.columns.push_back({col.name, &col});
    }
    it = cache.emplace(key, std::move(c)).first;
  }
  out.text += it->second.text;
  return it->second.columns;
}

// Writes a whole SELECT, nested ones included. columns, if given, receives one entry per result
// column, in result order. If whole is given and the full row is read, it is pointed at the cached
// list instead and columns stays untouched, which saves a copy per statement.
void Renderer::SelectBody(Sql& out, const Statement& st, std::vector<ResultColumn>* columns,
                          const std::vector<ResultColumn>** whole) const {
  const Scope sc = ScopeOf(st);
  out.text += "SELECT ";
  if (st.distinct && !st.select.empty()) out.text += "DISTINCT ";
  Qualifier own = st.alias.empty() ? st.table_name : st.alias;
  bool first = true;
  auto add_column = [&](const ColumnRef& ref) {
    if (!first) out.text += ", ";
    first = false;
    Column(out.text, ref, sc);
    if (columns) {
      // In a self-join the other side has the same table but another qualifier, so its columns are
      // reported by name only and not taken for the row's own.
      bool mine = ref.table == st.table && ref.qualifier.view() == st.qualifier();
      columns->push_back({ref.column->name, mine ? ref.column : nullptr});
    }
  };
  if (st.select.empty() && st.omit.empty()) {
    const auto& all = AllColumns(out, sc);
    if (whole) {
      *whole = &all;
    } else if (columns) {
      columns->insert(columns->end(), all.begin(), all.end());
    }
  } else if (st.select.empty()) {
    for (const auto& c : st.table->columns) {
      // Addresses are compared, so omit must point at the table's own column entries; an equal
      // copy of a column would not be left out.
      if (std::find(st.omit.begin(), st.omit.end(), &c) != st.omit.end()) continue;
      add_column(ColumnRef{own, st.table, &c});
    }
  } else {
    for (const auto& n : st.select) {
      if (n->kind == Node::Kind::kColumn && n->column.column) {
        add_column(n->column);
        continue;
      }
      if (n->kind == Node::Kind::kColumn && n->column.table) {
        // A table's ALL reads each of its columns by name.
        for (const auto& c : n->column.table->columns) {
          add_column(ColumnRef{n->column.qualifier, n->column.table, &c});
        }
        continue;
      }
      if (!first) out.text += ", ";
      first = false;
      Expr(out, n, sc);
      if (columns) {
        ResultColumn rc;
        if (n->kind == Node::Kind::kAlias) {
          rc.name = n->text;
          // An alias named like one of the table's columns is treated as that column, so MAX(id)
          // AS id is reported as id.
          int i = st.table->Find(n->text);
          if (i >= 0) rc.own = &st.table->columns[static_cast<size_t>(i)];
        }
        // Added even when the expression has no name, to keep the list in step with the result's
        // columns.
        columns->push_back(rc);
      }
    }
  }
  From(out, sc);
  Where(out, sc);
  if (!st.group.empty()) {
    out.text += " GROUP BY ";
    for (size_t i = 0; i < st.group.size(); ++i) {
      if (i) out.text += ", ";
      Expr(out, st.group[i], sc);
    }
  }
  if (!st.order.empty()) {
    out.text += " ORDER BY ";
    for (size_t i = 0; i < st.order.size(); ++i) {
      if (i) out.text += ", ";
      Expr(out, st.order[i].expr, sc);
      if (st.order[i].desc) out.text += " DESC";
    }
  }
  LimitOffset(out, st.limit, st.offset);
  // The lock clause has to close the statement, after LIMIT and OFFSET.
  if (st.for_update) LockRows(out.text);
}

SelectSql Renderer::Select(const Statement& st) const {
  SelectSql out;
  out.sql.text.reserve(1024);
  SelectBody(out.sql, st, &out.own_columns, &out.whole_row);
  return out;
}

Sql Renderer::Count(const Statement& st) const {
  Sql out;
  // Counts groups: the inner query yields one row holding 1 for each group and the outer one
  // counts those rows, so three groups give 3. DISTINCT must be cleared, because it would fold the
  // equal rows into one. LIMIT and OFFSET stay inside and so apply to the groups.
  if (!st.group.empty()) {
    Statement inner = st;
    inner.order.clear();
    inner.distinct = false;
    inner.select = {node::Value(int64_t{1})};
    out.text = "SELECT COUNT(*) FROM (";
    SelectBody(out, inner, nullptr);
    out.text += ") AS ";
    Ident(out.text, "c");
    return out;
  }
  const Scope sc = ScopeOf(st);
  out.text = "SELECT ";
  // COUNT(DISTINCT x) skips rows where x is NULL, which COUNT(*) would include.
  if (st.distinct && st.select.size() == 1) {
    out.text += "COUNT(DISTINCT ";
    Expr(out, st.select[0], sc);
    out.text += ')';
  } else {
    out.text += "COUNT(*)";
  }
  From(out, sc);
  Where(out, sc);
  LimitOffset(out, st.limit, st.offset);
  return out;
}

void Renderer::Excluded(std::string& out, const model::Column& column) const {
  out += "excluded.";
  Ident(out, column.name);
}

void Renderer::InsertVerb(std::string& out, const OnConflict* /*conflict*/) const {
  out += "INSERT INTO ";
}

// SQLite numbers an integer primary key that is given as NULL. PostgreSQL refuses NULL in a key,
// so its renderer writes DEFAULT and binds nothing.
void Renderer::NumberedKey(Sql& out) const {
  out.text += '?';
  out.args.emplace_back(db::Null{});
}

const char* Renderer::Operator(const Node& n) const {
  return OpText(n.op);
}

void Renderer::LikeEscape(std::string& out) const {
  out += " ESCAPE '\\'";
}

// The pattern is bound after the left operand, which may add arguments of its own. The unnamed
// flag tells a dialect that a length test already stands before the match; it changes nothing
// here.
void Renderer::LikeMatch(Sql& out, const NodePtr& lhs, bool negated, const std::string& pattern,
                         bool /*guarded*/, const Scope& sc) const {
  Operand(out, lhs, sc);
  out.text += negated ? " NOT LIKE ?" : " LIKE ?";
  out.args.emplace_back(pattern);
  LikeEscape(out.text);
}

std::vector<const model::Column*> Renderer::FromRefusedRow(const InsertRows& rows,
                                                           const OnConflict& c) {
  std::vector<const model::Column*> out;
  if (c.update_all) {
    for (const auto* col : rows.columns) {
      // A stored row keeps its key and its creation time when the refused row overwrites it.
      if (col->primary_key || col->auto_time == model::AutoTime::kCreate) continue;
      out.push_back(col);
    }
  }
  return out;
}

void Renderer::Conflict(Sql& out, const Scope& sc, const InsertRows& rows,
                        const OnConflict& c) const {
  out.text += " ON CONFLICT";
  if (!c.columns.empty()) {
    out.text += " (";
    for (size_t i = 0; i < c.columns.size(); ++i) {
      if (i) out.text += ", ";
      Ident(out.text, c.columns[i].column->name);
    }
    out.text += ')';
  }
  const std::vector<const model::Column*> excluded = FromRefusedRow(rows, c);
  // A conflict with nothing to set also becomes DO NOTHING, because an empty SET list is not valid
  // SQL.
  if (c.do_nothing || (excluded.empty() && c.assignments.empty())) {
    out.text += " DO NOTHING";
    return;
  }
  out.text += " DO UPDATE SET ";
  bool first = true;
  for (const auto* col : excluded) {
    if (!first) out.text += ", ";
    first = false;
    Ident(out.text, col->name);
    out.text += " = ";
    Excluded(out.text, *col);
  }
  for (const auto& a : c.assignments) {
    if (!first) out.text += ", ";
    first = false;
    // The assigned column is written bare even in a qualified scope, because SET takes no table
    // prefix here; only the value follows the scope.
    Ident(out.text, a.column.column->name);
    out.text += " = ";
    Expr(out, a.value, sc);
  }
}

void Renderer::Returning(Sql& out, std::span<const model::Column* const> cols) const {
  if (cols.empty()) return;
  out.text += " RETURNING ";
  for (size_t i = 0; i < cols.size(); ++i) {
    if (i) out.text += ", ";
    Ident(out.text, cols[i]->name);
  }
}

Sql Renderer::Insert(const Statement& st, const InsertRows& rows, const OnConflict* conflict,
                     std::span<const model::Column* const> returning) const {
  Sql out;
  out.args.reserve(rows.rows.size() * rows.columns.size());
  out.text.reserve(64 + rows.columns.size() * 24 + rows.rows.size() * rows.columns.size() * 3);
  InsertVerb(out.text, conflict);
  Ident(out.text, st.table_name.view());
  out.text += " (";
  for (size_t i = 0; i < rows.columns.size(); ++i) {
    if (i) out.text += ", ";
    Ident(out.text, rows.columns[i]->name);
  }
  out.text += ") VALUES ";
  for (size_t r = 0; r < rows.rows.size(); ++r) {
    if (r) out.text += ", ";
    out.text += '(';
    // Values are matched to columns by index, so a row must follow the order of rows.columns. For
    // columns id, name and rows (NULL, a), (7, b), the default writes (?, ?), (?, ?) with four
    // arguments; PostgreSQL writes (DEFAULT, ?), (?, ?) with three.
    for (size_t i = 0; i < rows.rows[r].size(); ++i) {
      if (i) out.text += ", ";
      if (rows.columns[i]->primary_key && db::IsNull(rows.rows[r][i])) {
        NumberedKey(out);
        continue;
      }
      out.text += '?';
      out.args.push_back(rows.rows[r][i]);
    }
    out.text += ')';
  }
  // The conflict clause has to come before RETURNING.
  if (conflict) Conflict(out, ScopeOf(st), rows, *conflict);
  Returning(out, returning);
  return out;
}

void Renderer::Assignments(Sql& out, std::span<const Assign> sets, const Scope& sc) const {
  for (size_t i = 0; i < sets.size(); ++i) {
    if (i) out.text += ", ";
    Ident(out.text, sets[i].column.column->name);
    out.text += " = ";
    Expr(out, sets[i].value, sc);
  }
}

Sql Renderer::Update(const Statement& st, std::span<const Assign> sets) const {
  const Scope sc{&st, false};  // an update names one table
  Sql out;
  out.text = "UPDATE ";
  Ident(out.text, st.table_name.view());
  if (!st.alias.empty()) {
    out.text += " AS ";
    Ident(out.text, st.alias.view());
  }
  if (st.by_key) KeyOnly(out.text, nullptr);
  out.text += " SET ";
  // Values being set are bound before those of WHERE, following the text.
  Assignments(out, sets, sc);
  Where(out, sc);
  return out;
}

// Removes rows outright rather than marking them. The live condition from Where still applies, so
// rows already marked as deleted stay unless the statement is unscoped.
Sql Renderer::Delete(const Statement& st) const {
  const Scope sc{&st, false};
  Sql out;
  out.text = "DELETE FROM ";
  Ident(out.text, st.table_name.view());
  if (!st.alias.empty()) {
    out.text += " AS ";
    Ident(out.text, st.alias.view());
  }
  if (st.by_key) KeyOnly(out.text, nullptr);
  Where(out, sc);
  return out;
}

// The renderers are built on first use and shared as const by all threads; their fixed addresses
// also serve as keys in the AllColumns cache. A dialect not listed gives nullptr.
const Renderer* RendererFor(db::Dialect dialect) {
  static const SqliteRenderer sqlite;
  static const PgRenderer pg;
  static const MySqlRenderer mysql;
  switch (dialect) {
    case db::Dialect::kSqlite:
      return &sqlite;
    case db::Dialect::kPostgres:
      return &pg;
    case db::Dialect::kMySQL:
      return &mysql;
  }
  return nullptr;
}

// By default nothing has to run after rows bring their own keys; PgRenderer returns a statement
// for bigint keys, whose sequence would otherwise lag behind.
std::optional<Sql> Renderer::NumberKeysPast(const Statement&, const model::Column&, int64_t) const {
  return std::nullopt;
}

}  // namespace lr::query
