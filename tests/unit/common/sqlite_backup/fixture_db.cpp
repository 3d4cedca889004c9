/*
 * Fills a SQLite database with a fixed set of tables and rows and flattens its contents into a
 * list of texts, so that two states can be compared with one equality check. CreateFixture sends
 * its statements through ExecAll; Snapshot works only after it, because its queries name the
 * fixture's tables. ReadFile and WriteFile move whole files as raw bytes.
 */
#include "tests/unit/common/sqlite_backup/fixture_db.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace lr::testing {

// t_other is created by CreateFixture but is not named here, t_missing is named but not created,
// and t_plain comes first and last.
const std::vector<std::string>& FixtureRequest() {
  static const std::vector<std::string> names = {"t_plain", "t_seq",     "sqlite_sequence",
                                                 "we\"ird", "it's",      "t_empty",
                                                 "order",   "t_missing", "t_plain"};
  return names;
}

void ExecAll(db::Handle& db, const std::vector<std::string>& statements) {
  for (const std::string& sql : statements) {
    auto r = db.Exec(Ctx(), sql, {});
    // A fatal assertion returns from this function only: the remaining statements are skipped, but
    // the caller carries on.
    ASSERT_TRUE(r.ok()) << sql << ": " << r.error().message();
  }
}

// Order matters: tables come before their indexes and rows. Inserting a, b and c gives t_seq the
// ids 1 to 3; deleting a leaves rows 2 and 3, with 3 kept in sqlite_sequence.
void CreateFixture(db::Handle& db) {
  ExecAll(db, {
                  "CREATE TABLE t_plain (\n"
                  "  id INTEGER PRIMARY KEY,\n"
                  "  name TEXT NOT NULL,\n"
                  "  note TEXT,\n"
                  "  data BLOB,\n"
                  "  score REAL\n"
                  ")",
                  "CREATE INDEX i_plain_name ON t_plain (name)",
                  "CREATE TABLE t_seq (id INTEGER PRIMARY KEY AUTOINCREMENT, v TEXT)",
                  "CREATE TABLE \"we\"\"ird\" (\"co\"\"l\" TEXT, \"it's\" INTEGER)",
                  "CREATE INDEX \"i_we\"\"ird\" ON \"we\"\"ird\" (\"it's\")",
                  "CREATE TABLE \"it's\" (v TEXT)",
                  "CREATE TABLE t_empty (x INTEGER UNIQUE)",
                  "CREATE TABLE \"order\" (v INTEGER)",
                  "CREATE TABLE t_other (v INTEGER)",
                  "INSERT INTO t_plain VALUES (1, 'O''Brien', NULL, X'00FF10', 1.5)",
                  "INSERT INTO t_plain VALUES (2, 'plain', 'it''s ''quoted''', NULL, -3)",
                  "INSERT INTO t_seq (v) VALUES ('a'), ('b'), ('c')",
                  "DELETE FROM t_seq WHERE v = 'a'",
                  "INSERT INTO \"we\"\"ird\" VALUES ('say \"hi\"', 7)",
                  "INSERT INTO \"it's\" VALUES ('x')",
                  "INSERT INTO \"order\" VALUES (1)",
                  "INSERT INTO t_other VALUES (9)",
              });
}

std::vector<std::string> Snapshot(db::Handle& db) {
  // quote() renders NULL as a word; a bare NULL would turn the whole || chain into NULL. The first
  // t_plain row becomes 1,'O''Brien',NULL,X'00FF10',1.5. The index behind UNIQUE has no stored
  // sql, hence the coalesce.
  const char* queries[] = {
      "SELECT quote(id) || ',' || quote(name) || ',' || quote(note) || ',' || quote(data) || ',' "
      "|| quote(score) FROM t_plain ORDER BY id",
      "SELECT quote(id) || ',' || quote(v) FROM t_seq ORDER BY id",
      "SELECT quote(name) || ',' || quote(seq) FROM sqlite_sequence ORDER BY name",
      "SELECT quote(\"co\"\"l\") || ',' || quote(\"it's\") FROM \"we\"\"ird\"",
      "SELECT quote(v) FROM \"it's\"",
      "SELECT count(*) FROM t_empty",
      "SELECT quote(v) FROM \"order\"",
      "SELECT quote(v) FROM t_other",
      "SELECT type || ' ' || name || ' ' || coalesce(sql, '') FROM sqlite_master ORDER BY name",
  };
  std::vector<std::string> out;
  for (const char* sql : queries) {
    auto rs = db.Query(Ctx(), sql, {});
    EXPECT_TRUE(rs.ok()) << sql << ": " << rs.error().message();
    if (!rs.ok()) {
      out.push_back(std::string("failed: ") + sql);
      continue;
    }
    for (const auto& row : rs->rows) {
      // Each query selects one column, so row[0] is the whole row; count(*) arrives as an integer
      // and is turned into text.
      if (const auto* s = std::get_if<std::string>(&row[0])) {
        out.push_back(*s);
      } else if (const auto* n = std::get_if<int64_t>(&row[0])) {
        out.push_back(std::to_string(*n));
      }
    }
  }
  return out;
}

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened gives an empty string, just as an empty file does.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  // The temporary stream is destroyed at the end of this statement, so the file is closed before
  // the function returns.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace lr::testing
