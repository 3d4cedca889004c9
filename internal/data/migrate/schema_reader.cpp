/*
 * Answers questions about an existing schema by running one query per engine and turning the
 * replies into common shapes. The queries for one question return their columns in the same order
 * on each engine, so a single loop can read the columns of a table whichever engine replied.
 * Indexes need two paths: PostgreSQL and MySQL give one row per index column, while SQLite lists
 * the indexes first and is then asked for the columns of each. A failed query, or a reply with too
 * few columns, comes back as an error.
 */
#include "internal/data/migrate/schema_reader.h"

#include <array>

namespace lr::migrate {

namespace {

// The table-valued forms of the pragmas take the table name as a bound parameter.
constexpr std::string_view kSqliteTableExists =
    "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?";
// The pk value is the column's place in the key, counted from 1, or 0 outside it. The second
// column of a joint key has 2, so readers must test for non-zero, not for 1. The name notnull is
// quoted because it is a keyword.
constexpr std::string_view kSqliteColumns =
    "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?) ORDER BY cid";
constexpr std::string_view kSqliteIndexes = "SELECT name, \"unique\" FROM pragma_index_list(?)";
constexpr std::string_view kSqliteIndexColumns =
    "SELECT name FROM pragma_index_info(?) ORDER BY seqno";

// PostgreSQL: tables of the connection's current schema. information_schema lists no
// indexes, so those come from the catalogue.
constexpr std::string_view kPgTableExists =
    "SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema() "
    "AND table_name = ?";
// The key flag comes from a subquery, as information_schema.columns does not tell which columns
// form the primary key.
constexpr std::string_view kPgColumns =
    "SELECT c.column_name, c.data_type, c.is_nullable = 'NO', c.column_default, "
    "EXISTS (SELECT 1 FROM information_schema.table_constraints t "
    "JOIN information_schema.key_column_usage k ON k.constraint_schema = t.constraint_schema "
    "AND k.constraint_name = t.constraint_name "
    "WHERE t.constraint_type = 'PRIMARY KEY' AND t.table_schema = c.table_schema "
    "AND t.table_name = c.table_name AND k.column_name = c.column_name) "
    "FROM information_schema.columns c WHERE c.table_schema = current_schema() "
    "AND c.table_name = ? ORDER BY c.ordinal_position";
// indkey holds the column numbers of an index, and ORDINALITY keeps their order: for "3 1" it
// yields column 3 with ord 1 and column 1 with ord 2. An expression has number 0, which matches no
// attribute, so the join leaves it out.
constexpr std::string_view kPgIndexes =
    "SELECT i.relname, x.indisunique, a.attname FROM pg_catalog.pg_index x "
    "JOIN pg_catalog.pg_class t ON t.oid = x.indrelid "
    "JOIN pg_catalog.pg_class i ON i.oid = x.indexrelid "
    "JOIN pg_catalog.pg_namespace n ON n.oid = t.relnamespace "
    "CROSS JOIN LATERAL unnest(x.indkey) WITH ORDINALITY AS k(attnum, ord) "
    "JOIN pg_catalog.pg_attribute a ON a.attrelid = t.oid AND a.attnum = k.attnum "
    "WHERE n.nspname = current_schema() AND t.relname = ? ORDER BY i.relname, k.ord";

// MySQL: tables of the connection's database.
constexpr std::string_view kMySqlTableExists =
    "SELECT count(*) FROM information_schema.tables WHERE table_schema = DATABASE() "
    "AND table_name = ?";
// column_type keeps the length, as in varchar(255), where data_type would say only varchar.
constexpr std::string_view kMySqlColumns =
    "SELECT column_name, column_type, is_nullable = 'NO', column_default, column_key = 'PRI' "
    "FROM information_schema.columns WHERE table_schema = DATABASE() AND table_name = ? "
    "ORDER BY ordinal_position";
// The comparison turns non_unique into the unique flag that the other engines return. The sort by
// name matters too, because Indexes groups neighbouring rows.
constexpr std::string_view kMySqlIndexes =
    "SELECT index_name, non_unique = 0, column_name FROM information_schema.statistics "
    "WHERE table_schema = DATABASE() AND table_name = ? ORDER BY index_name, seq_in_index";

// Takes counts and flags in whichever form the value holds, number or text. A NULL counts as 0.
// Text has to begin with a number, since std::stoll throws otherwise.
int64_t AsInt(const db::Value& v) {
  if (auto* n = std::get_if<int64_t>(&v)) return *n;
  if (auto* s = std::get_if<std::string>(&v)) return std::stoll(*s);
  if (auto* d = std::get_if<double>(&v)) return static_cast<int64_t>(*d);
  return 0;
}

// A NULL becomes an empty string, so a caller that must tell the two apart has to test for NULL
// first, as Columns does for defaults.
std::string AsText(const db::Value& v) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  if (auto* n = std::get_if<int64_t>(&v)) return std::to_string(*n);
  return {};
}

}  // namespace

Result<bool> SchemaReader::TableExists(std::string_view table) const {
  const std::string_view sql = dialect_ == db::Dialect::kSqlite     ? kSqliteTableExists
                               : dialect_ == db::Dialect::kPostgres ? kPgTableExists
                                                                    : kMySqlTableExists;
  const std::array<db::Value, 1> args{std::string(table)};
  auto rs = conn_.Query(sql, args);
  if (!rs.ok()) return rs.TakeError();
  // A reply without a row or column counts as "no such table", not as a failure.
  return !rs->rows.empty() && !rs->rows[0].empty() && AsInt(rs->rows[0][0]) > 0;
}

Result<std::vector<ColumnShape>> SchemaReader::Columns(std::string_view table) const {
  const std::string_view sql = dialect_ == db::Dialect::kSqlite     ? kSqliteColumns
                               : dialect_ == db::Dialect::kPostgres ? kPgColumns
                                                                    : kMySqlColumns;
  const std::array<db::Value, 1> args{std::string(table)};
  auto rs = conn_.Query(sql, args);
  if (!rs.ok()) return rs.TakeError();
  std::vector<ColumnShape> out;
  for (const auto& row : rs->rows) {
    // The fields below are read by position, so the row must have all five before row[4] is
    // touched.
    if (row.size() < 5)
      return Error::Plain("unexpected reply to the column list of " + std::string(table));
    ColumnShape c;
    c.name = AsText(row[0]);
    c.type = AsText(row[1]);
    c.not_null = AsInt(row[2]) != 0;
    // Left unset for a NULL, so a column without a default differs from one whose default text is
    // empty.
    if (!db::IsNull(row[3])) c.default_value = AsText(row[3]);
    c.primary_key = AsInt(row[4]) != 0;
    out.push_back(std::move(c));
  }
  return out;
}

Result<std::vector<IndexShape>> SchemaReader::Indexes(std::string_view table) const {
  const std::array<db::Value, 1> args{std::string(table)};
  std::vector<IndexShape> out;
  if (dialect_ != db::Dialect::kSqlite) {
    // One row per index column, in index order.
    auto rs = conn_.Query(dialect_ == db::Dialect::kPostgres ? kPgIndexes : kMySqlIndexes, args);
    if (!rs.ok()) return rs.TakeError();
    for (const auto& row : rs->rows) {
      if (row.size() < 3)
        return Error::Plain("unexpected reply to the index list of " + std::string(table));
      const std::string name = AsText(row[0]);
      // A new name starts a new index, and further rows with that name add to it. The rows (a, x),
      // (a, y), (b, z) give a with x and y, then b with z. This holds only while the queries sort
      // by index name.
      if (out.empty() || out.back().name != name) {
        out.push_back(IndexShape{name, AsInt(row[1]) != 0, {}});
      }
      out.back().columns.push_back(AsText(row[2]));
    }
    return out;
  }
  auto rs = conn_.Query(kSqliteIndexes, args);
  if (!rs.ok()) return rs.TakeError();
  for (const auto& row : rs->rows) {
    if (row.size() < 2)
      return Error::Plain("unexpected reply to the index list of " + std::string(table));
    IndexShape index;
    index.name = AsText(row[0]);
    index.unique = AsInt(row[1]) != 0;
    // SQLite's index list carries no columns, so each index costs one more query, with its name as
    // the parameter.
    const std::array<db::Value, 1> index_args{index.name};
    auto cols = conn_.Query(kSqliteIndexColumns, index_args);
    if (!cols.ok()) return cols.TakeError();
    for (const auto& c : cols->rows) {
      // An index part that is an expression has a NULL name here and is kept as an empty string,
      // so the positions of the other columns stay right.
      if (!c.empty()) index.columns.push_back(AsText(c[0]));
    }
    out.push_back(std::move(index));
  }
  return out;
}

}  // namespace lr::migrate
