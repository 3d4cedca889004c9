/*
 * Makes sure that each keyword document whose source table is among the given ones has its rows
 * table and triggers. EnsureKeywordDocs asks Whole about each document, has Build create it when
 * something is missing, and on PostgreSQL then sees to the trigram index. A failed check or build
 * ends the walk, while a failed trigram index is only logged.
 */
#include "internal/data/migrate/keyword_index.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "common/log/log.h"
#include "internal/data/migrate/schema_reader.h"

namespace lr::migrate {

namespace {

using db::Dialect;

Result<std::vector<std::string>> TriggerNames(db::Conn& conn, Dialect dialect,
                                              std::string_view source) {
  // The PostgreSQL and MySQL forms look only in the current schema, so a table of the same name
  // elsewhere does not count. PostgreSQL's internal triggers, such as those behind foreign keys,
  // are left out.
  const std::string_view sql =
      dialect == Dialect::kSqlite
          ? "SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ?"
      : dialect == Dialect::kPostgres
          ? "SELECT t.tgname FROM pg_catalog.pg_trigger t "
            "JOIN pg_catalog.pg_class c ON c.oid = t.tgrelid "
            "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
            "WHERE n.nspname = current_schema() AND c.relname = ? AND NOT t.tgisinternal"
          : "SELECT trigger_name FROM information_schema.triggers "
            "WHERE trigger_schema = DATABASE() AND event_object_table = ?";
  const std::array<db::Value, 1> args{std::string(source)};
  auto rs = conn.Query(sql, args);
  if (!rs.ok()) return rs.TakeError();
  std::vector<std::string> out;
  for (const auto& row : rs->rows) {
    if (row.empty()) continue;
    if (auto* s = std::get_if<std::string>(&row[0])) out.push_back(*s);
  }
  return out;
}

// Whether the rows and every trigger that keeps them are there.
Result<bool> Whole(db::Conn& conn, Dialect dialect, const KeywordDoc& doc) {
  const SchemaReader reader(conn, dialect);
  auto exists = reader.TableExists(doc.rows->name);
  if (!exists.ok()) return exists.TakeError();
  if (!*exists) return false;
  auto have = TriggerNames(conn, dialect, doc.source->name);
  if (!have.ok()) return have.TakeError();
  // Triggers are compared by name alone, and extra ones are ignored. One missing name is enough
  // for Build to run its full list over the parts already there.
  for (const std::string& t : KeywordDocTriggers(dialect, doc)) {
    if (std::find(have->begin(), have->end(), t) == have->end()) return false;
  }
  return true;
}

// Stops at the first failure; undoing the earlier statements is left to the caller's transaction.
Error RunAll(db::Conn& conn, const std::vector<std::string>& statements) {
  for (const std::string& sql : statements) {
    auto r = conn.Exec(sql, {});
    if (!r.ok()) return r.TakeError();
  }
  return {};
}

Error Build(db::Conn& conn, Dialect dialect, const KeywordDoc& doc) {
  const std::vector<std::string> build = KeywordDocBuild(dialect, doc);
  // MySQL commits each DDL statement by itself; the fill that ends the list mends any gap.
  if (dialect == Dialect::kMySQL) return RunAll(conn, build);
  // SQLite and PostgreSQL can roll DDL back, so a failed build leaves nothing half made and the
  // next run starts from the same state.
  if (Error e = conn.Begin(true)) return e;
  if (Error e = RunAll(conn, build)) {
    IgnoreError(conn.Rollback(), "the step's failure is what the caller must see");
    return e;
  }
  if (Error e = conn.Commit()) {
    // A failed commit can leave the transaction open on SQLite, so it is ended here before the
    // connection is used again.
    IgnoreError(conn.Rollback(), "the step's failure is what the caller must see");
    return e;
  }
  return {};
}

// The trigram index where it is missing. Without the extension (a user who may not create it)
// searches scan the narrow rows: slower, still exact.
void TrigramIndex(db::Conn& conn, const KeywordDoc& doc) {
  const SchemaReader reader(conn, Dialect::kPostgres);
  auto indexes = reader.Indexes(doc.rows->name);
  // This has to equal the name that KeywordDocTrigramIndex creates, or an existing index is not
  // recognised. If the index list cannot be read, creation is tried anyway.
  const std::string name = std::string(doc.rows->name) + "_trgm";
  if (indexes.ok() && std::any_of(indexes->begin(), indexes->end(),
                                  [&](const IndexShape& i) { return i.name == name; })) {
    return;
  }
  auto ext = conn.Exec("CREATE EXTENSION IF NOT EXISTS pg_trgm", {});
  // Tried only once the extension is there. Reusing ext lets the warning below report whichever of
  // the two steps failed.
  if (ext.ok()) ext = conn.Exec(KeywordDocTrigramIndex(doc), {});
  if (!ext.ok()) {
    lr::log::Warn(Ctx::Background(), "msg", "keyword search without trigram index", "table",
                  std::string(doc.rows->name), "err", ext.error());
  }
}

}  // namespace

Error EnsureKeywordDocs(db::Conn& conn, db::Dialect dialect,
                        std::span<const model::TableInfo* const> tables) {
  for (const KeywordDoc& doc : KeywordDocs()) {
    // Descriptions are compared by address, so the caller must pass the same TableInfo objects
    // that the documents point to, not copies.
    if (std::find(tables.begin(), tables.end(), doc.source) == tables.end()) continue;
    auto whole = Whole(conn, dialect, doc);
    if (!whole.ok()) return whole.TakeError();
    if (!*whole) {
      if (Error e = Build(conn, dialect, doc)) return e;
    }
    // Runs for documents that were already whole too, so an index that could not be made earlier
    // is tried again.
    if (dialect == Dialect::kPostgres) TrigramIndex(conn, doc);
  }
  return {};
}

}  // namespace lr::migrate
