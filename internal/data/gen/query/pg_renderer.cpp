#include "internal/data/gen/query/pg_renderer.h"

namespace lr::query {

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

}  // namespace lr::query
