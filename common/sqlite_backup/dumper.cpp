/*
 * Builds an SQL script that recreates the chosen tables with their rows. DumpTable first reads the
 * catalogue entries through GetSchemas, then DumpSchema writes the optional drops, each table's
 * statement followed by its inserts, and the indexes last. Every piece of output is appended to
 * out_ by Line, so the order of the calls is the order of the script. The first failing query ends
 * the run, and its error is returned in place of the partial text.
 */
#include "common/sqlite_backup/dumper.h"

#include <sqlite3.h>

#include <iostream>
#include <utility>

namespace lr::sqlite_backup {
namespace {

constexpr std::string_view kSequenceTable = "sqlite_sequence";
constexpr std::string_view kStatTable = "sqlite_stat1";
constexpr std::string_view kReservedPrefix = "sqlite_";

// The column names of a table, the name bound as a value.
constexpr std::string_view kTableColumns = "SELECT \"name\" FROM pragma_table_info(?);";

// Every c of the text doubled: the text then fits between two c.
std::string Doubled(std::string_view text, char c) {
  std::string out;
  out.reserve(text.size() + 2);
  for (char ch : text) {
    out.push_back(ch);
    if (ch == c) out.push_back(c);
  }
  return out;
}

// An inner double quote is doubled, so a"b becomes "a""b".
std::string QuotedName(std::string_view name) {
  return "\"" + Doubled(name, '"') + "\"";
}

// True for user_id, but not for 2fa, which starts with a digit, nor for order, which
// sqlite3_keyword_check reports as a keyword.
bool PlainIdentifier(std::string_view name) {
  if (name.empty()) return false;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!letter(name[0])) return false;
  for (char c : name) {
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  }
  return sqlite3_keyword_check(name.data(), static_cast<int>(name.size())) == 0;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::string TextOf(const db::Value& v) {
  const auto* s = std::get_if<std::string>(&v);
  return s != nullptr ? *s : std::string();
}

}  // namespace

// The type is pasted into the text and not bound, so it must be one of the fixed words. Three
// names end the query with "(?,?,?)"; none gives an empty list, which SQLite accepts and which
// matches nothing. The NOT NULL test leaves out the indexes SQLite makes itself for UNIQUE and
// PRIMARY KEY constraints, as they have no statement to replay.
std::string SchemaQuery(std::string_view type, size_t names) {
  std::string sql =
      "SELECT \"name\", \"tbl_name\", \"type\", \"sql\" FROM \"sqlite_master\" WHERE \"sql\" NOT "
      "NULL AND \"type\" == '";
  sql += type;
  sql += "' AND \"tbl_name\" IN (";
  for (size_t i = 0; i < names; ++i) sql += i == 0 ? "?" : ",?";
  sql += ");";
  return sql;
}

std::string DropName(std::string_view name) {
  return PlainIdentifier(name) ? std::string(name) : QuotedName(name);
}

void DumpRun::Line(std::string_view text) {
  out_.append(text);
  out_.push_back('\n');
}

Result<std::string> DumpRun::DumpTable(std::span<const std::string> tables_name) {
  if (settings_.wrap_with_transaction) Line("BEGIN TRANSACTION;");
  auto tables = GetSchemas("table", tables_name);
  if (!tables.ok()) return tables.TakeError();
  std::vector<Schema> indexes;
  if (settings_.add_index) {
    auto found = GetSchemas("index", tables_name);
    if (!found.ok()) return found.TakeError();
    indexes = std::move(*found);
  }
  if (Error e = DumpSchema(*tables, indexes)) return e;
  if (settings_.wrap_with_transaction) Line("COMMIT;");
  // The text is moved out, so one DumpRun serves for one dump.
  return std::move(out_);
}

Result<std::vector<Schema>> DumpRun::GetSchemas(std::string_view type,
                                                std::span<const std::string> tables_name) {
  const std::string sql = SchemaQuery(type, tables_name.size());
  if (type == "index") std::cout << sql << std::endl;
  // One value per placeholder: the query and this list both take their length from tables_name and
  // must keep doing so.
  std::vector<db::Value> args(tables_name.begin(), tables_name.end());
  auto rs = db_.Query(ctx_, sql, args);
  if (!rs.ok()) return rs.TakeError();
  std::vector<Schema> out;
  out.reserve(rs->rows.size());
  for (const auto& row : rs->rows) {
    if (row.size() < 4) return Error::Plain("sqlite_master: unexpected result columns");
    // The query selects name before tbl_name, the reverse of the struct, so the indexes here
    // follow the query.
    out.push_back(Schema{.tbl_name = TextOf(row[1]),
                         .name = TextOf(row[0]),
                         .type = TextOf(row[2]),
                         .sql = TextOf(row[3])});
  }
  return out;
}

void DumpRun::WriteDropStatements(const std::vector<Schema>& tables,
                                  const std::vector<Schema>& indexes) {
  for (const Schema& s : indexes) Line("DROP INDEX IF EXISTS " + DropName(s.name) + ";");
  for (const Schema& s : tables) {
    // SQLite's own tables get no drop line; sqlite_sequence, for one, cannot be dropped.
    if (StartsWith(s.tbl_name, kReservedPrefix)) continue;
    Line("DROP TABLE IF EXISTS " + DropName(s.tbl_name) + ";");
  }
}

Error DumpRun::DumpSchema(const std::vector<Schema>& tables, const std::vector<Schema>& indexes) {
  if (settings_.drop_if_exists) WriteDropStatements(tables, indexes);
  for (const Schema& s : tables) {
    if (s.tbl_name == kSequenceTable) {
      // A script may not create tables whose names start with "sqlite_". SQLite adds this one
      // itself along with the first AUTOINCREMENT table, so it is only emptied before its rows are
      // inserted.
      Line("DELETE FROM \"sqlite_sequence\";");
    } else if (s.tbl_name == kStatTable) {
      // Running ANALYZE makes SQLite provide the statistics table, which again cannot come from a
      // CREATE statement.
      Line("ANALYZE \"sqlite_master\";");
    } else if (StartsWith(s.tbl_name, kReservedPrefix)) {
      // Other reserved tables are left out together with their rows, as the insert step below is
      // skipped too.
      continue;
    } else {
      // The catalogue stores the statement without its final semicolon.
      Line(s.sql + ";");
    }
    if (Error e = WriteInsStmtsForTableRows(s.tbl_name)) return e;
  }
  // An index needs its table to exist, and building it after the inserts spares updating it row by
  // row.
  for (const Schema& s : indexes) Line(s.sql + ";");
  return {};
}

Result<std::vector<std::string>> DumpRun::PragmaTableInfo(const std::string& table) {
  auto rs = db_.Query(ctx_, kTableColumns, {db::Value(table)});
  if (!rs.ok()) return rs.TakeError();
  std::vector<std::string> out;
  out.reserve(rs->rows.size());
  for (const auto& row : rs->rows) out.push_back(row.empty() ? std::string() : TextOf(row[0]));
  return out;
}

Error DumpRun::WriteInsStmtsForTableRows(const std::string& table) {
  auto columns = PragmaTableInfo(table);
  if (!columns.ok()) return columns.TakeError();
  // The database writes each row's insert itself: the values come out as quote() gives them.
  // The name is a catalogue name; inside the literal its single quotes are doubled as well.
  const std::string ident = Doubled(table, '"');
  // For columns a and b this becomes '||quote("a")||','||quote("b")||', which closes and reopens
  // the surrounding literal around each value.
  std::string values;
  for (const std::string& c : *columns) {
    if (!values.empty()) values += ",";
    // quote() turns NULL into the text NULL; a bare NULL would make the whole concatenation NULL
    // and lose the row's insert.
    values += "'||quote(\"" + Doubled(c, '"') + "\")||'";
  }
  // For table t with columns a and b the query is SELECT 'INSERT INTO "t"
  // VALUES('||quote("a")||','||quote("b")||')' FROM "t"; and a row holding 1 and x yields INSERT
  // INTO "t" VALUES(1,'x'). The name stands once inside the literal and once outside, so only the
  // first has its single quotes doubled.
  const std::string sql = "SELECT 'INSERT INTO \"" + Doubled(ident, '\'') + "\" VALUES(" + values +
                          ")' FROM \"" + ident + "\";";
  auto rs = db_.Query(ctx_, sql, std::span<const db::Value>());
  if (!rs.ok()) return rs.TakeError();
  for (const auto& row : rs->rows) {
    if (row.empty()) return Error::Plain("row query: no result column");
    Line(TextOf(row[0]) + ";");
  }
  return {};
}

}  // namespace lr::sqlite_backup
