/*
 * Compares each described table with what the database holds and runs the statements that close
 * the gap. For every table, a plan is worked out from the reader's answers and executed inside one
 * transaction, which is rolled back on the first failure. The keyword rows follow once all tables
 * are done, because their triggers and fill refer to the source tables.
 */
#include "internal/data/migrate/migrate.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "internal/data/migrate/ddl_renderer.h"
#include "internal/data/migrate/keyword_index.h"
#include "internal/data/migrate/schema_reader.h"
#include "internal/model/indexes.h"

namespace lr::migrate {

namespace {

// The engines compare identifiers without regard to ASCII case.
bool SameName(std::string_view a, std::string_view b) {
  // The form with both end iterators also compares lengths, so "f_id" matches "F_ID" but not
  // "f_id2".
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// The statements that bring one table up to date; empty when it already is.
Result<std::vector<std::string>> Plan(const SchemaReader& reader, const DdlRenderer& ddl,
                                      const model::TableInfo& table) {
  auto exists = reader.TableExists(table.name);
  if (!exists.ok()) return exists.TakeError();
  // A new table brings its columns and indexes along, so the comparison below is not needed.
  if (!*exists) return ddl.CreateTableWithIndexes(table);

  auto columns = reader.Columns(table.name);
  if (!columns.ok()) return columns.TakeError();
  std::vector<const model::Column*> missing_columns;
  for (const model::Column& column : table.columns) {
    const bool present = std::any_of(columns->begin(), columns->end(), [&](const ColumnShape& c) {
      return SameName(c.name, column.name);
    });
    if (present) continue;
    if (column.primary_key) {
      return Error::Plain("table " + std::string(table.name) + " lacks its key column " +
                          std::string(column.name) + ", which cannot be added");
    }
    missing_columns.push_back(&column);
  }

  auto indexes = reader.Indexes(table.name);
  if (!indexes.ok()) return indexes.TakeError();
  std::vector<model::IndexDef> missing_indexes;
  // Presence goes by name alone: an index of that name over other columns counts as present and
  // stays as it is.
  for (model::IndexDef& index : model::IndexesOf(table)) {
    const bool present = std::any_of(indexes->begin(), indexes->end(), [&](const IndexShape& i) {
      return SameName(i.name, index.name);
    });
    if (!present) missing_indexes.push_back(std::move(index));
  }
  return ddl.Extend(table, missing_columns, missing_indexes);
}

Error MigrateTable(db::Conn& conn, const SchemaReader& reader, const DdlRenderer& ddl,
                   const model::TableInfo& table) {
  // Opened before Plan reads the schema, so the reads and the statements based on them share one
  // transaction.
  if (Error e = conn.Begin(true)) return e;
  auto plan = Plan(reader, ddl, table);
  if (!plan.ok()) {
    IgnoreError(conn.Rollback(), "the step's failure is what the caller must see");
    return plan.TakeError();
  }
  for (const std::string& sql : *plan) {
    auto r = conn.Exec(sql, {});
    if (!r.ok()) {
      IgnoreError(conn.Rollback(), "the step's failure is what the caller must see");
      return r.TakeError();
    }
  }
  if (Error e = conn.Commit()) {
    IgnoreError(conn.Rollback(), "the step's failure is what the caller must see");
    return e;
  }
  return {};
}

}  // namespace

// Stops at the first table that fails; those before it are committed already and stay up to date,
// so a later run finds nothing to do for them.
Error Migrate(db::Conn& conn, db::Dialect dialect,
              std::span<const model::TableInfo* const> tables) {
  const SchemaReader reader(conn, dialect);
  const DdlRenderer ddl(dialect);
  for (const model::TableInfo* table : tables) {
    if (Error e = MigrateTable(conn, reader, ddl, *table)) return e;
  }
  return EnsureKeywordDocs(conn, dialect, tables);
}

}  // namespace lr::migrate
