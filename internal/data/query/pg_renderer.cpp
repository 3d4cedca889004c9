#include "internal/data/query/pg_renderer.h"

namespace lr::query {
namespace {

// Sets the key's sequence to the larger of its next value and the largest given key, so it only
// ever moves forward. A transaction-scoped lock per sequence keeps two of these from crossing
// (the later one could otherwise set the sequence back below the earlier one's keys). A table
// whose key has no sequence gives NULL throughout: nothing is locked or set.
constexpr const char* kNumberKeysPast =
    "SELECT setval(s.seq, GREATEST(nextval(s.seq), ?)) "
    "FROM (SELECT pg_get_serial_sequence(?, ?)::regclass AS seq) s, "
    "LATERAL pg_advisory_xact_lock(? + s.seq::oid::bigint)";
// Keeps these locks apart from any other advisory lock (object ids stay below 2^32).
constexpr int64_t kSequenceLockSpace = int64_t{0x4c52} << 32;

}  // namespace

void PgRenderer::Ident(std::string& out, std::string_view name) const {
  out += '"';
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void PgRenderer::Conflict(Sql& out, const Scope& sc, const InsertRows& rows,
                          const OnConflict& c) const {
  const bool updates =
      !c.do_nothing && (!FromRefusedRow(rows, c).empty() || !c.assignments.empty());
  // DO UPDATE needs a conflict target here; without one given, the key is the target.
  const int key = sc.st->table ? sc.st->table->PrimaryKeyColumn() : -1;
  if (updates && c.columns.empty() && key >= 0) {
    OnConflict keyed = c;
    keyed.columns.push_back(ColumnRef{sc.st->table_name, sc.st->table,
                                      &sc.st->table->columns[static_cast<size_t>(key)]});
    Conflict(out, sc, rows, keyed);
    return;
  }
  // Inside DO UPDATE a bare column name could be the stored row's or EXCLUDED's: qualify it.
  Renderer::Conflict(out, Scope{sc.st, true}, rows, c);
}

void PgRenderer::Excluded(std::string& out, const model::Column& column) const {
  out += "EXCLUDED.";
  Ident(out, column.name);
}

std::optional<Sql> PgRenderer::NumberKeysPast(const Statement& st, const model::Column& key,
                                              int64_t max_key) const {
  if (key.type != model::ValueType::kInt64) return std::nullopt;  // only bigint keys number
  std::string table;
  Ident(table, st.table_name.view());
  return Sql{kNumberKeysPast,
             {db::Value{max_key}, db::Value{std::move(table)}, db::Value{std::string(key.name)},
              db::Value{kSequenceLockSpace}}};
}

void PgRenderer::LongIntList(Sql& out, const Node& n, const std::string& json,
                             const Scope& sc) const {
  // An array literal is the JSON array in braces.
  std::string array = json;
  array.front() = '{';
  array.back() = '}';
  if (n.op == Op::kNotIn) out.text += "NOT (";
  Operand(out, n.children[0], sc);
  out.text += " = ANY(CAST(? AS bigint[]))";
  if (n.op == Op::kNotIn) out.text += ')';
  out.args.emplace_back(std::move(array));
}

}  // namespace lr::query
