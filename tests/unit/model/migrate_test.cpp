// Migrate on real SQLite files: the created schema is read back through the engine's own
// catalogue and compared with the tables written out by hand.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "internal/data/gen/model/table_list.h"
#include "internal/data/migrate/migrate.h"
#include "tests/unit/model/expected_columns.h"
#include "tests/unit/model/expected_indexes.h"
#include "tests/unit/model/sqlite_test_db.h"

namespace lr::migrate {
namespace {

using model::Column;
using model::TableInfo;
using model::ValueType;

// Strings and 64-bit integers keep their value; whatever else the value holds, NULL included,
// becomes "<null>". The expected strings use the same marker, which keeps a missing default apart
// from an empty one.
std::string Text(const db::Value& v) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  if (auto* n = std::get_if<int64_t>(&v)) return std::to_string(*n);
  return "<null>";
}

// Changes ASCII letters only and does not depend on the locale. It is applied to both the expected
// and the reported type, so "Text" and "TEXT" compare equal.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The helpers read the schema through the same connection that Migrate used. They turn it into
// plain strings, sets and maps, so a failed comparison prints readable differences.
class MigrateTest : public ::testing::Test {
 protected:
  // A new database for each test, so tables and the schema counter from one test cannot influence
  // another.
  void SetUp() override { db_ = std::make_unique<SqliteTestDb>(); }

  db::Conn& conn() { return db_->conn(); }

  // A failed query marks the test as failed but does not stop it, and gives no rows. Callers that
  // read the first row have to check for an empty result.
  std::vector<std::vector<db::Value>> Rows(std::string_view sql, std::vector<db::Value> args = {}) {
    auto rs = conn().Query(sql, args);
    EXPECT_TRUE(rs.ok()) << sql << ": " << rs.error().message();
    return rs.ok() ? rs->rows : std::vector<std::vector<db::Value>>{};
  }

  // Names beginning with "sqlite_" belong to the engine itself, such as its sequence table, and
  // are left out so that the set can be compared exactly.
  std::set<std::string> Tables() {
    std::set<std::string> out;
    for (const auto& r :
         Rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"))
      out.insert(Text(r[0]));
    return out;
  }

  // name|TYPE|notnull|default|pk, types upper-cased as the catalogue reports them.
  std::vector<std::string> Columns(const std::string& table) {
    // A key column reads, for example, "f_id|INTEGER|1|<null>|1". Sorting by cid keeps the
    // declared order, so a column in the wrong place is noticed too. "notnull" is quoted because
    // it is also an SQLite keyword.
    std::vector<std::string> out;
    for (const auto& r : Rows("SELECT name, type, \"notnull\", dflt_value, pk FROM "
                              "pragma_table_info(?) ORDER BY cid",
                              {table}))
      out.push_back(Text(r[0]) + "|" + Upper(Text(r[1])) + "|" + Text(r[2]) + "|" + Text(r[3]) +
                    "|" + Text(r[4]));
    return out;
  }

  // Indexes made by CREATE INDEX: name -> "unique:" or "plain:" and the columns in order.
  std::map<std::string, std::string> Indexes(const std::string& table) {
    // Origin 'c' leaves out the indexes that SQLite builds by itself for keys and UNIQUE
    // constraints, such as the one behind a text primary key.
    std::map<std::string, std::string> out;
    for (const auto& r :
         Rows("SELECT name, \"unique\" FROM pragma_index_list(?) WHERE origin = 'c'", {table})) {
      std::string cols;
      // Sorted by seqno, the position within the index. The order of the columns in the table may
      // differ from it.
      for (const auto& c :
           Rows("SELECT name FROM pragma_index_info(?) ORDER BY seqno", {Text(r[0])}))
        cols += (cols.empty() ? "" : ",") + Text(c[0]);
      out[Text(r[0])] = (Text(r[1]) == "1" ? "unique:" : "plain:") + cols;
    }
    return out;
  }

  // The statement as SQLite stored it, or an empty string for an unknown table, in which case the
  // search for a column declaration fails the test.
  std::string CreateSql(const std::string& table) {
    auto rows = Rows("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", {table});
    return rows.empty() ? "" : Text(rows[0][0]);
  }

  // SQLite raises this counter with each schema change that is committed. An equal value before
  // and after a call therefore shows that the call left no change behind, not even one that ends
  // in the same schema. -1 stands for a failed query.
  int64_t SchemaVersion() {
    auto rows = Rows("SELECT schema_version FROM pragma_schema_version()");
    return rows.empty() ? -1 : std::get<int64_t>(rows[0][0]);
  }

  // Automatic indexes have no stored statement and show up with "<null>" in place of the SQL.
  std::vector<std::string> Schema() {
    std::vector<std::string> out;
    for (const auto& r : Rows("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"))
      out.push_back(Text(r[0]) + " " + Text(r[1]) + " " + Text(r[2]));
    return out;
  }

  // Column list and exact declared spelling of each expected table.
  void ExpectColumns(const std::vector<model::testdata::ExpectedTable>& tables) {
    // The ASSERT inside the loop leaves this helper, not the test that called it. After a missing
    // declaration the remaining tables are not checked, but the calling test runs on.
    for (const auto& t : tables) {
      SCOPED_TRACE(t.name);
      std::vector<std::string> want;
      const std::string sql = CreateSql(t.name);
      for (const auto& c : t.columns) {
        want.push_back(std::string(c.name) + "|" + Upper(c.type) + "|" + (c.not_null ? "1" : "0") +
                       "|" + (c.default_value ? c.default_value : "<null>") + "|" +
                       (c.primary_key ? "1" : "0"));
        // The catalogue reports known types upper-cased; the stored statement keeps them as
        // declared ("Text", "TEXTe").
        const std::string decl = "\"" + std::string(c.name) + "\" " + c.type;
        const size_t at = sql.find(decl);
        ASSERT_NE(at, std::string::npos) << decl << " in " << sql;
        // The character after the declaration must end the type. Without this check, an expected
        // "TEXT" would also be found at the start of a declared "TEXTe".
        const char after = sql[at + decl.size()];
        EXPECT_TRUE(after == ' ' || after == ',' || after == ')') << decl << " in " << sql;
      }
      EXPECT_EQ(Columns(t.name), want);
    }
  }

  std::unique_ptr<SqliteTestDb> db_;
};

TEST_F(MigrateTest, FreshDatabaseHoldsExactlyTheMainTables) {
  // Migrate returns an error object that is true on failure, so ASSERT_FALSE means that the
  // migration succeeded.
  ASSERT_FALSE(Migrate(conn(), db::Dialect::kSqlite, model::TableList()));

  std::set<std::string> want_tables;
  // Supplies both the full set of table names and the number of columns of each, so tables outside
  // the detailed column check still have their size compared.
  for (const auto& [name, count] : model::testdata::ExpectedColumnCounts()) {
    want_tables.insert(name);
    EXPECT_EQ(Columns(name).size(), count) << name;
  }
  EXPECT_EQ(Tables(), want_tables);

  ExpectColumns(model::testdata::ExpectedColumnSample());

  std::map<std::string, std::map<std::string, std::string>> want_indexes;
  for (const auto& e : model::testdata::ExpectedIndexes())
    want_indexes[e.table][e.name] = (e.unique ? "unique:" : "plain:") + std::string(e.columns);
  // Goes through the tables rather than the expected indexes. For a table without expected indexes
  // the map lookup yields an empty entry, so a surplus index there fails as well.
  for (const std::string& table : want_tables) {
    EXPECT_EQ(Indexes(table), want_indexes[table]) << table;
  }
}

TEST_F(MigrateTest, BackupCatalogueHoldsItsTwoTables) {
  ASSERT_FALSE(Migrate(conn(), db::Dialect::kSqlite, model::BackupTableList()));
  EXPECT_EQ(Tables(), (std::set<std::string>{"t_back_table", "t_back_info"}));
  ExpectColumns(model::testdata::ExpectedBackupColumns());
  EXPECT_TRUE(Indexes("t_back_table").empty());
  EXPECT_TRUE(Indexes("t_back_info").empty());
}

// The counter catches work that ends in the same schema, such as an index dropped and made again,
// while the schema text shows what differs if something does.
TEST_F(MigrateTest, SecondRunChangesNothing) {
  ASSERT_FALSE(Migrate(conn(), db::Dialect::kSqlite, model::TableList()));
  const int64_t version = SchemaVersion();
  const std::vector<std::string> schema = Schema();
  ASSERT_FALSE(Migrate(conn(), db::Dialect::kSqlite, model::TableList()));
  EXPECT_EQ(SchemaVersion(), version);
  EXPECT_EQ(Schema(), schema);
}

// A row inserted without a key is numbered by the database: 1, 2, 3 in a new table.
TEST_F(MigrateTest, RowsInsertedWithoutKeyAreNumbered) {
  ASSERT_FALSE(Migrate(conn(), db::Dialect::kSqlite, model::TableList()));
  struct Case {
    const char* insert;
  };
  // Two ways to leave the key open: the first statement passes NULL for f_id, the second does not
  // mention the column. SQLite numbers both when the key is a single column of type INTEGER, in
  // upper or lower case; a type such as BIGINT would not get this.
  const Case cases[] = {
      {"INSERT INTO \"t_tag_relation\" (\"f_id\",\"f_module\",\"f_res_id\",\"f_res_name\","
       "\"f_site_id\",\"f_created_at\",\"f_updated_at\",\"f_deleted_at\") "
       "VALUES (NULL,1,7,'a',1,1,1,0)"},
      {"INSERT INTO \"t_picture\" (\"f_name\",\"f_price_type\",\"f_site_id\",\"f_created_at\","
       "\"f_updated_at\",\"f_deleted_at\") VALUES ('a',1,1,1,1,0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.insert);
    for (int64_t want = 1; want <= 3; ++want) {
      auto r = conn().Exec(c.insert, {});
      ASSERT_TRUE(r.ok()) << r.error().message();
      EXPECT_EQ(r->last_insert_id, want);
    }
  }
}

// A description that grew since the database was made: v1, then v2 with more columns and an
// index. The row already stored keeps its values and reads the new columns' zero or default.
constexpr Column kDemoV1[] = {
    {.name = "f_id",
     .field = "ID",
     .json_name = "id",
     .sql_type = "",
     .type = ValueType::kInt64,
     .not_null = true,
     .primary_key = true},
    {.name = "f_name",
     .field = "Name",
     .json_name = "name",
     .sql_type = "TEXT",
     .type = ValueType::kText,
     .not_null = true,
     .indexes = {{"i_demo_name", false, 0}}},
};
// The new columns cover the kinds of default: f_kind and f_note are NOT NULL without one, f_label
// brings its own, and f_count may be NULL. The new unique index also takes in the old column
// f_name, whose priority 4 places it after f_kind with 2.
constexpr Column kDemoV2[] = {
    {.name = "f_id",
     .field = "ID",
     .json_name = "id",
     .sql_type = "",
     .type = ValueType::kInt64,
     .not_null = true,
     .primary_key = true},
    {.name = "f_name",
     .field = "Name",
     .json_name = "name",
     .sql_type = "TEXT",
     .type = ValueType::kText,
     .not_null = true,
     .indexes = {{"i_demo_name", false, 0}, {"i_uq_demo_kind", true, 4}}},
    {.name = "f_kind",
     .field = "Kind",
     .json_name = "kind",
     .sql_type = "INTEGER",
     .type = ValueType::kInt32,
     .not_null = true,
     .indexes = {{"i_uq_demo_kind", true, 2}}},
    {.name = "f_label",
     .field = "Label",
     .json_name = "label",
     .sql_type = "TEXT",
     .type = ValueType::kText,
     .not_null = true,
     .default_value = "'x'"},
    {.name = "f_note",
     .field = "Note",
     .json_name = "note",
     .sql_type = "",
     .type = ValueType::kText,
     .not_null = true},
    {.name = "f_count",
     .field = "Count",
     .json_name = "count",
     .sql_type = "INTEGER",
     .type = ValueType::kInt64},
};
// Both descriptions bear the name t_demo, so migrating with the second one meets the table that
// the first one made.
constexpr TableInfo kDemoTableV1{"t_demo", "", kDemoV1};
constexpr TableInfo kDemoTableV2{"t_demo", "", kDemoV2};

TEST_F(MigrateTest, GrownDescriptionExtendsExistingTable) {
  const TableInfo* v1[] = {&kDemoTableV1};
  const TableInfo* v2[] = {&kDemoTableV2};
  ASSERT_FALSE(Migrate(conn(), db::Dialect::kSqlite, v1));
  const std::vector<db::Value> args = {std::string("old")};
  // Stored before the table grows, since adding NOT NULL columns has to work with rows already
  // present. The key is left out and becomes 1.
  ASSERT_TRUE(conn().Exec("INSERT INTO \"t_demo\" (\"f_name\") VALUES (?)", args).ok());

  ASSERT_FALSE(Migrate(conn(), db::Dialect::kSqlite, v2));
  // f_kind received the default 0 and f_note the default '', although their descriptions have
  // none; the statement that adds a column supplies them. f_count may be NULL and stays without a
  // default.
  const std::vector<std::string> want = {"f_id|INTEGER|1|<null>|1", "f_name|TEXT|1|<null>|0",
                                         "f_kind|INTEGER|1|0|0",    "f_label|TEXT|1|'x'|0",
                                         "f_note|TEXT|1|''|0",      "f_count|INTEGER|0|<null>|0"};
  EXPECT_EQ(Columns("t_demo"), want);
  // The unique index can only be made once f_kind has been added, so the columns have to come
  // before the indexes.
  EXPECT_EQ(Indexes("t_demo"),
            (std::map<std::string, std::string>{{"i_demo_name", "plain:f_name"},
                                                {"i_uq_demo_kind", "unique:f_kind,f_name"}}));
  const auto rows = Rows("SELECT f_id, f_name, f_kind, f_label, f_note, f_count FROM t_demo");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(Text(rows[0][0]), "1");
  EXPECT_EQ(Text(rows[0][1]), "old");
  EXPECT_EQ(Text(rows[0][2]), "0");
  EXPECT_EQ(Text(rows[0][3]), "x");
  // An empty string, not NULL: the old row reads the default that was given to the new column.
  // f_count, without a default, reads NULL.
  EXPECT_EQ(Text(rows[0][4]), "");
  EXPECT_EQ(Text(rows[0][5]), "<null>");

  // Nothing more to add, and the older description drops nothing.
  const int64_t version = SchemaVersion();
  // Running v1 after v2 leaves f_kind, f_label, f_note, f_count and the unique index in place,
  // because columns and indexes unknown to a description are not removed.
  ASSERT_FALSE(Migrate(conn(), db::Dialect::kSqlite, v2));
  ASSERT_FALSE(Migrate(conn(), db::Dialect::kSqlite, v1));
  EXPECT_EQ(SchemaVersion(), version);
}

// A table that cannot be brought up to date is left as it was; tables before it stay done.
TEST_F(MigrateTest, FailuresLeaveNoHalfMadeTable) {
  // Shares the index name i_demo_name with kDemoV1, which is enough for a clash because SQLite
  // allows an index name once per database.
  constexpr static Column kClash[] = {
      {.name = "f_id",
       .field = "ID",
       .json_name = "id",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .primary_key = true},
      {.name = "f_name",
       .field = "Name",
       .json_name = "name",
       .sql_type = "TEXT",
       .type = ValueType::kText,
       .indexes = {{"i_demo_name", false, 0}}},
  };
  constexpr static TableInfo kClashTable{"t_clash", "", kClash};

  // An index name that another table already uses: the new table is not kept.
  const TableInfo* both[] = {&kDemoTableV1, &kClashTable};
  // t_demo is made first and takes the index name. t_clash then fails at its index, after its own
  // CREATE TABLE, so that table has to be undone. t_demo remaining shows that the undoing covers
  // one table and not the whole run.
  const Error e = Migrate(conn(), db::Dialect::kSqlite, both);
  EXPECT_TRUE(e);
  EXPECT_EQ(Tables(), (std::set<std::string>{"t_demo"}));

  // An existing table without its key column cannot be repaired.
  ASSERT_TRUE(conn().Exec("CREATE TABLE \"t_nokey\" (\"f_name\" TEXT)", {}).ok());
  // Uses the columns of kDemoV1 for a table that has f_name but lacks the key f_id. SQLite cannot
  // add a primary key column afterwards, so the migration has to give up, and its message must
  // name the column.
  const TableInfo nokey{"t_nokey", "", kDemoV1};
  const TableInfo* one[] = {&nokey};
  const int64_t version = SchemaVersion();
  const Error missing = Migrate(conn(), db::Dialect::kSqlite, one);
  ASSERT_TRUE(missing);
  EXPECT_NE(missing.message().find("f_id"), std::string::npos) << missing.message();
  // The count was taken after the table was made by hand, so an equal value means the failed call
  // did not leave the index on f_name behind either.
  EXPECT_EQ(SchemaVersion(), version);

  // Engines whose schema reading is not built yet fail before any statement.
  const TableInfo* fresh[] = {&kClashTable};
  // The connection is still SQLite; only the dialect argument differs. t_clash does not exist at
  // this point, so a statement that got through could have created it, and the counter checked
  // after the loop would have moved.
  for (db::Dialect d : {db::Dialect::kPostgres, db::Dialect::kMySQL}) {
    const Error not_yet = Migrate(conn(), d, fresh);
    ASSERT_TRUE(not_yet);
    EXPECT_NE(not_yet.message().find("not yet supported"), std::string::npos);
  }
  EXPECT_EQ(SchemaVersion(), version);
}

}  // namespace
}  // namespace lr::migrate
