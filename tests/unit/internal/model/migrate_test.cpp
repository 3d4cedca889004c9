// Migrate on real databases of each engine: the created schema is read back through the
// engine's own catalogue and compared with the tables written out by hand.
#include "internal/data/migrate/migrate.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "internal/data/migrate/ddl_renderer.h"
#include "internal/model/table_list.h"
#include "tests/unit/internal/model/catalogue.h"
#include "tests/unit/internal/model/expected_columns.h"
#include "tests/unit/internal/model/expected_indexes.h"
#include "tests/unit/support/test_engines.h"

namespace lr::migrate {
namespace {

using model::Column;
using model::TableInfo;
using model::ValueType;
using testing::ColumnFacts;
using testing::Text;
using testing::Upper;

// Passes every call to a real connection and keeps the text of each Exec, so a test can tell
// whether a run changed anything.
class RecordingConn final : public db::Conn {
 public:
  explicit RecordingConn(db::Conn& inner) : inner_(inner) {}
  Result<db::ResultSet> Query(std::string_view sql, std::span<const db::Value> args) override {
    return inner_.Query(sql, args);
  }
  Result<db::ExecResult> Exec(std::string_view sql, std::span<const db::Value> args) override {
    execs.emplace_back(sql);
    return inner_.Exec(sql, args);
  }
  Error Begin(bool write) override { return inner_.Begin(write); }
  Error Commit() override { return inner_.Commit(); }
  Error Rollback() override { return inner_.Rollback(); }
  Error Savepoint(std::string_view n) override { return inner_.Savepoint(n); }
  Error ReleaseSavepoint(std::string_view n) override { return inner_.ReleaseSavepoint(n); }
  Error RollbackToSavepoint(std::string_view n) override { return inner_.RollbackToSavepoint(n); }
  bool Healthy() const override { return inner_.Healthy(); }

  std::vector<std::string> execs;

 private:
  db::Conn& inner_;
};

class MigrateTest : public lr::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    conn_ = engine().Connect();
    ASSERT_NE(conn_, nullptr);
    catalogue_ = std::make_unique<testing::Catalogue>(*conn_, dialect());
  }

  db::Conn& conn() { return *conn_; }
  testing::Catalogue& catalogue() { return *catalogue_; }
  bool server() const { return dialect() != db::Dialect::kSqlite; }

  Error Run(std::span<const TableInfo* const> tables) { return Migrate(conn(), dialect(), tables); }
  // The statements a run sent to change the schema.
  std::vector<std::string> RunRecorded(std::span<const TableInfo* const> tables) {
    RecordingConn rec(conn());
    Error e = Migrate(rec, dialect(), tables);
    EXPECT_FALSE(e) << e.message();
    return rec.execs;
  }

  std::string Q(std::string_view name) const { return DdlRenderer(dialect()).Quote(name); }

  std::string CreateSql(const std::string& table) {
    auto rows = catalogue().Rows("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?",
                                 {table});
    return rows.empty() ? "" : Text(rows[0][0]);
  }

  // Names, NOT NULL, defaults and keys of each expected table; on SQLite also the declared
  // spelling of each type (the servers' types are checked by EngineTypesFollowTheValueType).
  void ExpectColumns(const std::vector<model::testdata::ExpectedTable>& tables) {
    for (const auto& t : tables) {
      SCOPED_TRACE(t.name);
      std::vector<std::string> want, got;
      for (const auto& c : t.columns) {
        // The servers hold a key column NOT NULL whatever its declaration says.
        const bool not_null = c.not_null || (server() && c.primary_key);
        want.push_back(std::string(c.name) + "|" + (not_null ? "1" : "0") + "|" +
                       (c.default_value ? c.default_value : "<null>") + "|" +
                       (c.primary_key ? "1" : "0"));
      }
      const std::vector<ColumnFacts> columns = catalogue().Columns(t.name);
      for (const ColumnFacts& c : columns)
        got.push_back(c.name + "|" + (c.not_null ? "1" : "0") + "|" + c.default_value + "|" +
                      (c.primary_key ? "1" : "0"));
      EXPECT_EQ(got, want);
      if (server()) continue;
      const std::string sql = CreateSql(t.name);
      for (size_t i = 0; i < t.columns.size() && i < columns.size(); ++i) {
        const auto& c = t.columns[i];
        EXPECT_EQ(columns[i].type, Upper(c.type)) << c.name;
        // The catalogue reports known types upper-cased; the stored statement keeps them as
        // declared ("Text", "TEXTe").
        const std::string decl = "\"" + std::string(c.name) + "\" " + c.type;
        const size_t at = sql.find(decl);
        ASSERT_NE(at, std::string::npos) << decl << " in " << sql;
        const char after = sql[at + decl.size()];
        EXPECT_TRUE(after == ' ' || after == ',' || after == ')') << decl << " in " << sql;
      }
    }
  }

  std::unique_ptr<db::Conn> conn_;
  std::unique_ptr<testing::Catalogue> catalogue_;
};

TEST_P(MigrateTest, FreshDatabaseHoldsExactlyTheMainTables) {
  ASSERT_FALSE(Run(model::TableList()));

  std::set<std::string> want_tables;
  for (const auto& [name, count] : model::testdata::ExpectedColumnCounts()) {
    want_tables.insert(name);
    EXPECT_EQ(catalogue().Columns(name).size(), count) << name;
  }
  // Beside them only the keyword rows of the videos, persons, atlases and articles (on SQLite a
  // full-text table, whose own tables share its name).
  std::set<std::string> tables = catalogue().Tables();
  EXPECT_EQ(tables.count("t_video_kw"), 1u);
  for (const char* kw : {"t_video_kw", "t_person_kw", "t_picture_kw", "t_article_kw"}) {
    EXPECT_EQ(tables.count(kw), 1u) << kw;
    std::erase_if(tables, [&](const std::string& t) { return t.rfind(kw, 0) == 0; });
  }
  EXPECT_EQ(tables, want_tables);

  ExpectColumns(model::testdata::ExpectedColumnSample());

  std::map<std::string, std::map<std::string, std::string>> want_indexes;
  for (const auto& e : model::testdata::ExpectedIndexes())
    want_indexes[e.table][e.name] = (e.unique ? "unique:" : "plain:") + std::string(e.columns);
  for (const std::string& table : want_tables) {
    EXPECT_EQ(catalogue().Indexes(table), want_indexes[table]) << table;
  }
}

// The declared spellings that are no type on the servers, and the value types behind them.
TEST_P(MigrateTest, EngineTypesFollowTheValueType) {
  ASSERT_FALSE(Run(model::TableList()));
  struct Case {
    const char* table;
    const char* column;
    const char* sqlite;
    const char* postgres;
    const char* mysql;
  };
  const Case cases[] = {
      // the auto-numbered key
      {"t_tag_relation", "f_id", "INTEGER", "BIGINT IDENTITY", "BIGINT AUTO_INCREMENT"},
      // the token's text key
      {"t_token", "f_token", "TEXT", "TEXT", "VARCHAR(512)"},
      // 64-bit integers declared INTEGER or BIGINT, 32-bit ones
      {"t_admin", "f_last_login_time", "INTEGER", "BIGINT", "BIGINT"},
      {"t_template", "f_video_site_id", "BIGINT", "BIGINT", "BIGINT"},
      {"t_admin", "f_status", "INTEGER", "INTEGER", "INT"},
      // the unsigned deletion time
      {"t_admin", "f_deleted_at", "INTEGER", "BIGINT", "BIGINT UNSIGNED"},
      // text: indexed, with a default, plain, and the odd declarations
      {"t_admin", "f_username", "TEXT", "TEXT", "VARCHAR(512)"},
      {"t_admin", "f_role", "TEXT", "TEXT", "VARCHAR(512)"},
      {"t_admin", "f_remark", "TEXT", "TEXT", "LONGTEXT"},
      {"t_video_person", "f_person_name", "TEXT", "TEXT", "VARCHAR(512)"},
      {"t_collect", "f_site_name", "TEXTE", "TEXT", "LONGTEXT"},
      {"t_collect", "f_collect_addr", "INTEGER", "TEXT", "LONGTEXT"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(std::string(tc.table) + "." + tc.column);
    std::string type;
    for (const ColumnFacts& c : catalogue().Columns(tc.table))
      if (c.name == tc.column) type = c.type;
    EXPECT_EQ(type, dialect() == db::Dialect::kSqlite     ? tc.sqlite
                    : dialect() == db::Dialect::kPostgres ? tc.postgres
                                                          : tc.mysql);
  }
  // A collection source's address is text whatever its declaration says.
  const std::string url = "https://example.com/api.php/provide/vod/";
  auto r = conn().Exec(
      "INSERT INTO t_collect (f_id, f_name, f_resource_type, f_content_type, "
      "f_collect_addr, f_data_handing, f_site_id, f_status, f_order, "
      "f_created_at, f_updated_at, f_deleted_at) "
      "VALUES (1, 'a', 1, 1, ?, 1, 1, 1, 0, 1, 1, 0)",
      std::vector<db::Value>{url});
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_EQ(Text(catalogue().Rows("SELECT f_collect_addr FROM t_collect")[0][0]), url);
}

TEST_P(MigrateTest, BackupCatalogueHoldsItsTwoTables) {
  ASSERT_FALSE(Run(model::BackupTableList()));
  EXPECT_EQ(catalogue().Tables(), (std::set<std::string>{"t_back_table", "t_back_info"}));
  ExpectColumns(model::testdata::ExpectedBackupColumns());
  EXPECT_TRUE(catalogue().Indexes("t_back_table").empty());
  EXPECT_TRUE(catalogue().Indexes("t_back_info").empty());
}

TEST_P(MigrateTest, SecondRunChangesNothing) {
  ASSERT_FALSE(Run(model::TableList()));
  const std::vector<std::string> schema = catalogue().Snapshot();
  EXPECT_TRUE(RunRecorded(model::TableList()).empty());
  EXPECT_EQ(catalogue().Snapshot(), schema);
  if (dialect() == db::Dialect::kSqlite) {
    auto v1 = catalogue().Rows("SELECT schema_version FROM pragma_schema_version()");
    ASSERT_FALSE(Run(model::TableList()));
    EXPECT_EQ(catalogue().Rows("SELECT schema_version FROM pragma_schema_version()"), v1);
  }
}

// A row inserted without a key is numbered by the database: 1, 2, 3 in a new table.
TEST_P(MigrateTest, RowsInsertedWithoutKeyAreNumbered) {
  ASSERT_FALSE(Run(model::TableList()));
  // The key is left out, or given as NULL where the engine reads that as "number it".
  const std::string null_key = dialect() == db::Dialect::kPostgres ? "DEFAULT" : "NULL";
  const std::string returning = dialect() == db::Dialect::kPostgres ? " RETURNING f_id" : "";
  const std::string cases[] = {
      "INSERT INTO t_tag_relation (f_id, f_module, f_res_id, f_res_name, f_site_id, "
      "f_created_at, f_updated_at, f_deleted_at) VALUES (" +
          null_key + ", 1, 7, 'a', 1, 1, 1, 0)" + returning,
      "INSERT INTO t_picture (f_name, f_price_type, f_site_id, f_created_at, f_updated_at, "
      "f_deleted_at) VALUES ('a', 1, 1, 1, 1, 0)" +
          returning,
  };
  for (const std::string& insert : cases) {
    SCOPED_TRACE(insert);
    for (int64_t want = 1; want <= 3; ++want) {
      auto r = conn().Exec(insert, {});
      ASSERT_TRUE(r.ok()) << r.error().message();
      EXPECT_EQ(r->last_insert_id, want);
    }
  }
}

// Text compares case-sensitively on every engine (MySQL tables use the binary collation), so
// two names that differ only in case are two names. Where the engines part: SQLite's LIKE
// ignores ASCII case, the servers' does not; MySQL ignores trailing blanks in comparisons.
// (Sort order of mixed case follows the database's collation on PostgreSQL; not compared.)
TEST_P(MigrateTest, TextComparesCaseSensitivelyButLikeDependsOnTheEngine) {
  ASSERT_FALSE(Run(model::TableList()));
  const std::string insert =
      "INSERT INTO t_tag (f_id, f_name, f_module, f_site_id, f_created_at, f_updated_at, "
      "f_deleted_at) VALUES (?, ?, 1, 1, 1, 1, 0)";
  for (const auto& [id, name] : {std::pair{1, "Drama"}, std::pair{2, "drama"}}) {
    auto r = conn().Exec(insert, std::vector<db::Value>{int64_t{id}, std::string(name)});
    ASSERT_TRUE(r.ok()) << name << ": " << r.error().message();  // the unique index holds both
  }
  auto count = [&](const std::string& where, const std::string& value) {
    auto rows = catalogue().Rows("SELECT COUNT(*) FROM t_tag WHERE " + where, {value});
    return rows.empty() ? -1 : std::get<int64_t>(rows[0][0]);
  };
  EXPECT_EQ(count("f_name = ?", "drama"), 1);
  EXPECT_EQ(count("f_name LIKE ?", "dra%"), dialect() == db::Dialect::kSqlite ? 2 : 1);
  EXPECT_EQ(count("f_name LIKE ?", "Dra%"), dialect() == db::Dialect::kSqlite ? 2 : 1);
  // MySQL's collations ignore trailing blanks when they compare, so "Drama " is "Drama" there.
  auto padded = conn().Exec(insert, std::vector<db::Value>{int64_t{3}, std::string("Drama ")});
  if (dialect() == db::Dialect::kMySQL) {
    ASSERT_FALSE(padded.ok());
    EXPECT_EQ(padded.error().category(), ErrCategory::kUniqueViolation);
  } else {
    EXPECT_TRUE(padded.ok()) << padded.error().message();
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
constexpr TableInfo kDemoTableV1{"t_demo", "", kDemoV1};
constexpr TableInfo kDemoTableV2{"t_demo", "", kDemoV2};

TEST_P(MigrateTest, GrownDescriptionExtendsExistingTable) {
  const TableInfo* v1[] = {&kDemoTableV1};
  const TableInfo* v2[] = {&kDemoTableV2};
  ASSERT_FALSE(Run(v1));
  const std::vector<db::Value> args = {std::string("old")};
  ASSERT_TRUE(conn().Exec("INSERT INTO t_demo (f_name) VALUES (?)", args).ok());

  ASSERT_FALSE(Run(v2));
  struct Want {
    const char* name;
    const char* sqlite;
    const char* postgres;
    const char* mysql;
    const char* facts;  // not null|default|key
  };
  // MySQL fills a new NOT NULL text column with the empty text by itself and keeps no default.
  const Want want[] = {
      {"f_id", "INTEGER", "BIGINT IDENTITY", "BIGINT AUTO_INCREMENT", "1|<null>|1"},
      {"f_name", "TEXT", "TEXT", "VARCHAR(512)", "1|<null>|0"},
      {"f_kind", "INTEGER", "INTEGER", "INT", "1|0|0"},
      {"f_label", "TEXT", "TEXT", "VARCHAR(512)", "1|'x'|0"},
      {"f_note", "TEXT", "TEXT", "LONGTEXT",
       dialect() == db::Dialect::kMySQL ? "1|<null>|0" : "1|''|0"},
      {"f_count", "INTEGER", "BIGINT", "BIGINT", "0|<null>|0"},
  };
  std::vector<std::string> want_columns, got_columns;
  for (const Want& w : want)
    want_columns.push_back(std::string(w.name) + "|" +
                           (dialect() == db::Dialect::kSqlite     ? w.sqlite
                            : dialect() == db::Dialect::kPostgres ? w.postgres
                                                                  : w.mysql) +
                           "|" + w.facts);
  for (const ColumnFacts& c : catalogue().Columns("t_demo"))
    got_columns.push_back(c.name + "|" + c.type + "|" + (c.not_null ? "1" : "0") + "|" +
                          c.default_value + "|" + (c.primary_key ? "1" : "0"));
  EXPECT_EQ(got_columns, want_columns);
  EXPECT_EQ(catalogue().Indexes("t_demo"),
            (std::map<std::string, std::string>{{"i_demo_name", "plain:f_name"},
                                                {"i_uq_demo_kind", "unique:f_kind,f_name"}}));
  const auto rows =
      catalogue().Rows("SELECT f_id, f_name, f_kind, f_label, f_note, f_count FROM t_demo");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(Text(rows[0][0]), "1");
  EXPECT_EQ(Text(rows[0][1]), "old");
  EXPECT_EQ(Text(rows[0][2]), "0");
  EXPECT_EQ(Text(rows[0][3]), "x");
  EXPECT_EQ(Text(rows[0][4]), "");
  EXPECT_EQ(Text(rows[0][5]), "<null>");

  // Nothing more to add, and the older description drops nothing.
  EXPECT_TRUE(RunRecorded(v2).empty());
  EXPECT_TRUE(RunRecorded(v1).empty());
}

// A table that cannot be brought up to date is left as it was; tables before it stay done.
TEST_P(MigrateTest, FailuresLeaveNoHalfMadeTable) {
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

  // An index name that another table already uses: SQLite and PostgreSQL name indexes per
  // database, so the new table is not kept; MySQL names them per table and makes both.
  const TableInfo* both[] = {&kDemoTableV1, &kClashTable};
  const Error e = Run(both);
  if (dialect() == db::Dialect::kMySQL) {
    EXPECT_FALSE(e) << e.message();
    EXPECT_EQ(catalogue().Tables(), (std::set<std::string>{"t_demo", "t_clash"}));
  } else {
    EXPECT_TRUE(e);
    EXPECT_EQ(catalogue().Tables(), (std::set<std::string>{"t_demo"}));
  }

  // Extending fails half-way (the new unique index meets two equal rows): the column added
  // before it is gone again, also on MySQL, whose DDL does not roll back.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(conn().Exec("INSERT INTO t_demo (f_name) VALUES ('twin')", {}).ok());
  }
  const std::vector<std::string> before = catalogue().Snapshot();
  const TableInfo* v2[] = {&kDemoTableV2};
  const Error dup = Run(v2);
  ASSERT_TRUE(dup);
  EXPECT_EQ(dup.category(), ErrCategory::kUniqueViolation) << dup.message();
  EXPECT_EQ(catalogue().Snapshot(), before);

  // An existing table without its key column cannot be repaired; nothing is sent.
  ASSERT_TRUE(conn()
                  .Exec("CREATE TABLE t_nokey (f_name " +
                            std::string(server() ? "VARCHAR(20)" : "TEXT") + ")",
                        {})
                  .ok());
  const TableInfo nokey{"t_nokey", "", kDemoV1};
  const TableInfo* one[] = {&nokey};
  RecordingConn rec(conn());
  const Error missing = Migrate(rec, dialect(), one);
  ASSERT_TRUE(missing);
  EXPECT_NE(missing.message().find("f_id"), std::string::npos) << missing.message();
  EXPECT_TRUE(rec.execs.empty());
}

LR_ENGINE_SUITE(MigrateTest);

}  // namespace
}  // namespace lr::migrate
