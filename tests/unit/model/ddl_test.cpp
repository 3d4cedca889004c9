// The DDL text rendered from table descriptions, and the index column order it relies on.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "internal/data/gen/model/indexes.h"
#include "internal/data/gen/model/table_list.h"
#include "internal/data/migrate/ddl_renderer.h"
#include "tests/unit/model/expected_indexes.h"

namespace lr::migrate {
namespace {

using model::Column;
using model::TableInfo;
using model::ValueType;

// Priorities 8, none (10), 4, 12 and 4 again: the tie keeps field order.
constexpr Column kDemoColumns[] = {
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
     .indexes = {{"i_demo_name", true, 8}}},
    {.name = "f_kind",
     .field = "Kind",
     .json_name = "kind",
     .sql_type = "",
     .type = ValueType::kInt32,
     .default_value = "1",
     .indexes = {{"i_demo_name", true, 0}, {"i_demo_kind", false, 0}}},
    {.name = "f_site",
     .field = "Site",
     .json_name = "site",
     .sql_type = "INTEGER",
     .type = ValueType::kInt64,
     .not_null = true,
     .indexes = {{"i_demo_name", true, 4}}},
    {.name = "f_note",
     .field = "Note",
     .json_name = "note",
     .sql_type = "Text",
     .type = ValueType::kText,
     .default_value = "'a''b'",
     .indexes = {{"i_demo_name", true, 12}}},
    {.name = "f_deleted_at",
     .field = "DeletedAt",
     .json_name = "deleted_at",
     .sql_type = "INTEGER",
     .type = ValueType::kUint64,
     .not_null = true,
     .soft_delete = true,
     .indexes = {{"i_demo_name", true, 4}}},
};
// f_id and f_kind leave sql_type empty, so the renderer picks the type from the value type and
// writes lower-case "integer". Declared types such as "Text" are kept letter for letter.
constexpr TableInfo kDemo{"t_demo", "", kDemoColumns};

TEST(DdlRendererTest, SqliteCreateTableAndIndexes) {
  const DdlRenderer ddl(db::Dialect::kSqlite);
  auto stmts = ddl.CreateTableWithIndexes(kDemo);
  ASSERT_TRUE(stmts.ok()) << stmts.error().message();
  // The table comes first because the indexes need it. By priority, i_demo_name is ordered f_site
  // (4), f_deleted_at (4), f_name (8), f_kind (0, counted as 10), f_note (12). Defaults are
  // inserted as SQL text, so the quotes in 'a''b' come from the description.
  const std::vector<std::string> expected = {
      "CREATE TABLE \"t_demo\" (\"f_id\" integer NOT NULL,\"f_name\" TEXT NOT NULL,"
      "\"f_kind\" integer DEFAULT 1,\"f_site\" INTEGER NOT NULL,\"f_note\" Text DEFAULT 'a''b',"
      "\"f_deleted_at\" INTEGER NOT NULL,PRIMARY KEY (\"f_id\"))",
      "CREATE UNIQUE INDEX \"i_demo_name\" ON \"t_demo\" "
      "(\"f_site\",\"f_deleted_at\",\"f_name\",\"f_kind\",\"f_note\")",
      "CREATE INDEX \"i_demo_kind\" ON \"t_demo\" (\"f_kind\")",
  };
  EXPECT_EQ(*stmts, expected);
}

// SQLite refuses to add a NOT NULL column without a non-null default, so the renderer supplies ''
// for text and 0 for integers. CREATE TABLE has no such need, which is why f_name has no default
// there.
TEST(DdlRendererTest, AddColumnGivesNotNullColumnsAZeroDefault) {
  const DdlRenderer ddl(db::Dialect::kSqlite);
  struct Case {
    // Position in kDemoColumns: 1 is f_name, 4 is f_note. The key at 0 has no case, as SQLite
    // cannot add a primary key column with ALTER TABLE.
    size_t column;
    const char* sql;
  };
  const Case cases[] = {
      {1, "ALTER TABLE \"t_demo\" ADD COLUMN \"f_name\" TEXT NOT NULL DEFAULT ''"},
      {2, "ALTER TABLE \"t_demo\" ADD COLUMN \"f_kind\" integer DEFAULT 1"},
      {3, "ALTER TABLE \"t_demo\" ADD COLUMN \"f_site\" INTEGER NOT NULL DEFAULT 0"},
      {4, "ALTER TABLE \"t_demo\" ADD COLUMN \"f_note\" Text DEFAULT 'a''b'"},
  };
  for (const Case& c : cases) {
    auto sql = ddl.AddColumn(kDemo, kDemoColumns[c.column]);
    ASSERT_TRUE(sql.ok());
    EXPECT_EQ(*sql, c.sql);
  }
}

TEST(DdlRendererTest, QuotingAndEnginesNotYetSupported) {
  // The quote character is doubled inside a name, so a"b becomes "a""b". Quoting works for the
  // three dialects even though creating tables does not.
  EXPECT_EQ(DdlRenderer(db::Dialect::kSqlite).Quote("a\"b"), "\"a\"\"b\"");
  EXPECT_EQ(DdlRenderer(db::Dialect::kPostgres).Quote("t_video"), "\"t_video\"");
  EXPECT_EQ(DdlRenderer(db::Dialect::kMySQL).Quote("a`b"), "`a``b`");
  for (db::Dialect d : {db::Dialect::kPostgres, db::Dialect::kMySQL}) {
    auto r = DdlRenderer(d).CreateTable(kDemo);
    ASSERT_FALSE(r.ok());
    // The migration tests look for the same phrase in the error from Migrate, so a change of
    // wording has to be made in both places.
    EXPECT_NE(r.error().message().find("not yet supported"), std::string::npos);
  }
}

TEST(DdlRendererTest, TokenKeyIsItsTextColumn) {
  const TableInfo* token = nullptr;
  for (const TableInfo* t : model::TableList())
    if (std::string_view(t->name) == "t_token") token = t;
  ASSERT_NE(token, nullptr);
  // The key here is text, not a number assigned by the database. Its NOT NULL matters, because
  // SQLite otherwise allows NULL in a primary key that is not an INTEGER.
  auto sql = DdlRenderer(db::Dialect::kSqlite).CreateTable(*token);
  ASSERT_TRUE(sql.ok());
  EXPECT_EQ(*sql,
            "CREATE TABLE \"t_token\" (\"f_token\" TEXT NOT NULL,\"f_admin_id\" INTEGER NOT NULL,"
            "\"f_created_at\" integer NOT NULL,PRIMARY KEY (\"f_token\"))");
}

// The index list of every main table matches the one written out by hand.
TEST(ModelIndexesTest, MainTablesHaveExactlyTheExpectedIndexes) {
  // Maps from "table.index" to kind and columns, for example "t_site.i_uq_site_name" to
  // "unique:f_deleted_at,f_site_name". Comparing whole maps reveals missing and surplus indexes, a
  // wrong kind and a wrong column order, while the order of the lists plays no part.
  std::map<std::string, std::string> expected, got;
  for (const auto& e : model::testdata::ExpectedIndexes())
    expected[std::string(e.table) + "." + e.name] =
        (e.unique ? "unique:" : "plain:") + std::string(e.columns);
  for (const TableInfo* t : model::TableList()) {
    for (const model::IndexDef& index : model::IndexesOf(*t)) {
      std::string cols;
      for (const Column* c : index.columns)
        cols += (cols.empty() ? "" : ",") + std::string(c->name);
      got[std::string(t->name) + "." + std::string(index.name)] =
          (index.unique ? "unique:" : "plain:") + cols;
    }
  }
  EXPECT_EQ(got, expected);
  // Backup tables are expected to have no indexes, so they need no rows in the hand-written list.
  for (const TableInfo* t : model::BackupTableList()) EXPECT_TRUE(model::IndexesOf(*t).empty());
}

}  // namespace
}  // namespace lr::migrate
