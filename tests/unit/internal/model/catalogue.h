// What a database holds, read from each engine's own catalogue with SQL written here (not with
// the schema reader under test): tables, columns and the indexes made by CREATE INDEX.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/db/driver.h"

namespace lr::migrate::testing {

// Reads a database's tables, columns and indexes from the engine's own system tables and turns
// them into plain strings that tests can compare. Each reader picks its SQL by dialect, sends it
// through one shared query helper and passes the cells through one text conversion, so numbers,
// flags and missing values look alike on SQLite, PostgreSQL and MySQL. A snapshot walks the tables
// and joins the column and index readings into one ordered list. Nothing is cached, so every call
// sees the database as it is at that moment.
inline std::string Text(const db::Value& v) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  if (auto* n = std::get_if<int64_t>(&v)) return std::to_string(*n);
  // Whatever is neither text nor a 64-bit integer ends up here, so a missing default differs from
  // an empty one.
  return "<null>";
}

// Changes ASCII letters only and ignores the locale; other bytes, such as those of UTF-8 text,
// pass through.
inline std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

struct ColumnFacts {
  std::string name;
  std::string type;  // upper-cased: SQLite's declared type, PostgreSQL's data type, MySQL's
                     // column type without display widths
  bool not_null = false;
  std::string default_value;  // as SQL text, "<null>" when none
  bool primary_key = false;
};

// Keeps a reference to the connection and does not own it, so the connection must outlive this
// object.
class Catalogue {
 public:
  Catalogue(db::Conn& conn, db::Dialect dialect) : conn_(conn), dialect_(dialect) {}

  std::vector<std::vector<db::Value>> Rows(const std::string& sql,
                                           std::vector<db::Value> args = {}) const {
    auto rs = conn_.Query(sql, args);
    // A failed query marks the test as failed but does not stop it; the caller then goes on with
    // an empty result, the same as when nothing matched.
    EXPECT_TRUE(rs.ok()) << sql << ": " << rs.error().message();
    return rs.ok() ? rs->rows : std::vector<std::vector<db::Value>>{};
  }

  std::set<std::string> Tables() const {
    std::set<std::string> out;
    const char* sql =
        dialect_ == db::Dialect::kSqlite
            ? "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"
        : dialect_ == db::Dialect::kPostgres
            ? "SELECT table_name FROM information_schema.tables WHERE table_schema = 'public'"
            : "SELECT table_name FROM information_schema.tables WHERE table_schema = DATABASE()";
    for (const auto& r : Rows(sql)) out.insert(Text(r[0]));
    return out;
  }

  std::vector<ColumnFacts> Columns(const std::string& table) const {
    std::vector<ColumnFacts> out;
    if (dialect_ == db::Dialect::kSqlite) {
      // SQLite's pk is the column's 1-based place in the primary key and 0 outside it, so the
      // second column of a composite key gives 2; hence the test against "0" and not for "1".
      for (const auto& r : Rows("SELECT name, type, \"notnull\", dflt_value, pk FROM "
                                "pragma_table_info(?) ORDER BY cid",
                                {table}))
        out.push_back(
            {Text(r[0]), Upper(Text(r[1])), Text(r[2]) == "1", Text(r[3]), Text(r[4]) != "0"});
      return out;
    }
    if (dialect_ == db::Dialect::kPostgres) {
      // The columns view queried below has no key flag, so the key's columns are fetched first and
      // looked up by name.
      const std::set<std::string> keys = KeyColumns(table);
      for (const auto& r : Rows("SELECT column_name, data_type, is_nullable, column_default, "
                                "is_identity FROM information_schema.columns WHERE "
                                "table_schema = 'public' AND table_name = ? ORDER BY "
                                "ordinal_position",
                                {table})) {
        std::string def = Text(r[3]);
        // PostgreSQL prints a text default with its cast: 'x'::text is cut to 'x', which matches
        // the other engines' form.
        if (const size_t cast = def.find("::"); cast != std::string::npos) def.resize(cast);
        std::string type = Upper(Text(r[1]));
        if (Text(r[4]) == "YES") type += " IDENTITY";
        out.push_back({Text(r[0]), type, Text(r[2]) == "NO", def, keys.contains(Text(r[0]))});
      }
      return out;
    }
    for (const auto& r : Rows("SELECT column_name, data_type, character_maximum_length, "
                              "column_type LIKE '%unsigned%', is_nullable, column_default, "
                              "column_key, extra FROM information_schema.columns WHERE "
                              "table_schema = DATABASE() AND table_name = ? ORDER BY "
                              "ordinal_position",
                              {table})) {
      std::string type = Upper(Text(r[1]));
      // data_type carries neither length nor sign, so both are put back from other cells: varchar
      // with length 512 becomes VARCHAR(512), and an unsigned bigint becomes BIGINT UNSIGNED.
      if (type == "VARCHAR") type += "(" + Text(r[2]) + ")";
      if (Text(r[3]) == "1") type += " UNSIGNED";
      if (Text(r[7]).find("auto_increment") != std::string::npos) type += " AUTO_INCREMENT";
      // MariaDB writes a missing default of a nullable column as the text NULL.
      std::string def = Text(r[5]);
      if (def == "NULL") def = "<null>";
      out.push_back({Text(r[0]), type, Text(r[4]) == "NO", def, Text(r[6]) == "PRI"});
    }
    return out;
  }

  // Indexes made by CREATE INDEX (not the primary key's): name -> "unique:" or "plain:" and
  // the columns in order.
  std::map<std::string, std::string> Indexes(const std::string& table) const {
    std::map<std::string, std::string> out;
    // Takes one row per index column and relies on the queries' ordering by position. Rows
    // (f_kind), then (f_name) of a unique index give "unique:f_kind,f_name"; the unique flag
    // counts only on the first.
    auto add = [&](const std::string& name, bool unique, const std::string& column) {
      std::string& entry = out[name];
      if (entry.empty()) {
        entry = (unique ? "unique:" : "plain:") + column;
      } else {
        entry += "," + column;
      }
    };
    if (dialect_ == db::Dialect::kSqlite) {
      // Origin 'c' marks indexes from CREATE INDEX; those SQLite builds itself for UNIQUE or
      // PRIMARY KEY constraints have other origins.
      for (const auto& r :
           Rows("SELECT name, \"unique\" FROM pragma_index_list(?) WHERE origin = 'c'", {table}))
        for (const auto& c :
             Rows("SELECT name FROM pragma_index_info(?) ORDER BY seqno", {Text(r[0])}))
          add(Text(r[0]), Text(r[1]) == "1", Text(c[0]));
      return out;
    }
    // Both queries return name, uniqueness as 1 or 0, and column, so one loop serves both.
    // PostgreSQL stores an index's columns as an array of column numbers; WITH ORDINALITY keeps
    // each one's place for the sort.
    const char* sql =
        dialect_ == db::Dialect::kPostgres
            ? "SELECT i.relname, x.indisunique::int, a.attname FROM pg_index x "
              "JOIN pg_class t ON t.oid = x.indrelid JOIN pg_class i ON i.oid = x.indexrelid "
              "CROSS JOIN LATERAL unnest(x.indkey) WITH ORDINALITY AS k(attnum, ord) "
              "JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = k.attnum "
              "WHERE t.relname = ? AND NOT x.indisprimary ORDER BY i.relname, k.ord"
            : "SELECT index_name, non_unique = 0, column_name FROM information_schema.statistics "
              "WHERE table_schema = DATABASE() AND table_name = ? AND index_name <> 'PRIMARY' "
              "ORDER BY index_name, seq_in_index";
    for (const auto& r : Rows(sql, {table})) add(Text(r[0]), Text(r[1]) == "1", Text(r[2]));
    return out;
  }

  // Everything above for every table, as text: equal before and after a run that changed
  // nothing.
  std::vector<std::string> Snapshot() const {
    // The set and map iterate in name order and columns come in table order, so equal schemas give
    // equal lists. A SQLite column reads "t_demo.f_kind INTEGER NN 0".
    std::vector<std::string> out;
    for (const std::string& t : Tables()) {
      for (const ColumnFacts& c : Columns(t))
        out.push_back(t + "." + c.name + " " + c.type + (c.not_null ? " NN" : "") + " " +
                      c.default_value + (c.primary_key ? " PK" : ""));
      for (const auto& [name, cols] : Indexes(t)) out.push_back(t + " " + name + " " + cols);
    }
    return out;
  }

 private:
  // Used for PostgreSQL only. The result is a set because callers ask just whether a column
  // belongs to the key, not where it stands in it.
  std::set<std::string> KeyColumns(const std::string& table) const {
    std::set<std::string> out;
    for (const auto& r : Rows("SELECT k.column_name FROM information_schema.table_constraints t "
                              "JOIN information_schema.key_column_usage k ON "
                              "k.constraint_name = t.constraint_name AND "
                              "k.table_schema = t.table_schema WHERE t.constraint_type = "
                              "'PRIMARY KEY' AND t.table_schema = 'public' AND t.table_name = ?",
                              {table}))
      out.insert(Text(r[0]));
    return out;
  }

  db::Conn& conn_;
  db::Dialect dialect_;
};

}  // namespace lr::migrate::testing
