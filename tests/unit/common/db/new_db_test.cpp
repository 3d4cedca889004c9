/*
 * Opens databases from a DBConfig and checks what each setting leads to: the engine chosen, the
 * connections kept, the statements logged and the text sent to Postgres. The plain tests use
 * SQLite files in a temporary folder and capture the plain log output; the engine suite repeats
 * the opening against each configured engine. NewDB pings before it returns, so a wrong file,
 * server or login shows up as its error and not at the first statement. That ping is also why the
 * pool counts are not zero before any query.
 */
#include "common/db/new_db.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/log/log.h"
#include "tests/unit/common/db/temp_folder.h"
#include "tests/unit/support/test_engines.h"

namespace lr::db {
namespace {

class NewDBTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The callback holds this fixture, so TearDown must take it away before the fixture is
    // destroyed.
    lr::log::SetPlainLogOutput([this](std::string_view line) { plain_.emplace_back(line); });
  }
  void TearDown() override { lr::log::SetPlainLogOutput({}); }

  DBConfig Sqlite(const std::string& file) {
    DBConfig c;
    c.db_type = "sqlite";
    c.db_name = dir_.File(file);
    return c;
  }

  lr::testing::TempFolder dir_;
  std::vector<std::string> plain_;
};

TEST_F(NewDBTest, EngineIsChosenByItsExactName) {
  struct Case {
    const char* db_type;
    bool opens;
    const char* error;  // nullptr: any non-empty text
  };
  // The match is exact and case-sensitive. An unknown name gives the fixed text, while a known
  // engine without a server gives whatever its connection attempt reports.
  const Case cases[] = {
      {"sqlite", true, nullptr},
      {"SQLite", false, "暂不支持该类型数据库"},
      {"sqlite3", false, "暂不支持该类型数据库"},
      {"pgsql", false, "暂不支持该类型数据库"},
      {"Postgres", false, "暂不支持该类型数据库"},
      {"MYSQL", false, "暂不支持该类型数据库"},
      {"", false, "暂不支持该类型数据库"},
      {"postgres", false, nullptr},  // known engines, but no server behind an empty host
      {"mysql", false, nullptr},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.db_type);
    // Each case expects exactly one line, so the previous one has to go first.
    plain_.clear();
    DBConfig c = Sqlite("engine.db");
    c.db_type = tc.db_type;
    auto h = NewDB(c);
    EXPECT_EQ(h.ok(), tc.opens);
    if (!tc.opens) {
      EXPECT_FALSE(h.error().message().empty());
      if (tc.error) {
        EXPECT_EQ(h.error().message(), tc.error);
      }
    }
    // The line appears once in each case, refused types included, and says pgsql whatever the
    // engine.
    ASSERT_EQ(plain_.size(), 1u);
    EXPECT_TRUE(plain_[0].ends_with(" begin connect pgsql \n")) << plain_[0];
  }
}

TEST_F(NewDBTest, OpensPingsAndAppliesThePoolSettings) {
  DBConfig c = Sqlite("main.db");
  auto idle_less = NewDB(c);
  ASSERT_TRUE(idle_less.ok()) << idle_less.error().message();
  EXPECT_TRUE(std::filesystem::exists(c.db_name));  // the ping opened the file
  // max_idle_conns 0: the ping's connection did not stay open.
  EXPECT_EQ((*idle_less)->pool().stats().open, 0);
  // One connection opened and none open now: the ping's connection was closed again.
  EXPECT_EQ((*idle_less)->pool().stats().opened_total, 1);

  c.max_idle_conns = 2;
  auto kept = NewDB(c);
  ASSERT_TRUE(kept.ok());
  // One, not two: the setting is an upper limit, and the ping opened only a single connection.
  EXPECT_EQ((*kept)->pool().stats().idle, 1);
}

TEST_F(NewDBTest, UnopenableFileFails) {
  // SQLite creates a missing file but not a missing folder.
  DBConfig c = Sqlite("missing-folder/x.db");
  auto h = NewDB(c);
  ASSERT_FALSE(h.ok());
  EXPECT_EQ(h.error().message(), "unable to open database file");
}

TEST_F(NewDBTest, LevelWordAndSwitchReachTheStatementLog) {
  struct Case {
    const char* level;
    bool not_print;
    size_t lines_for_one_fast_statement;
  };
  // INFO logs the statement, the switch silences it whatever the level, and an empty level does
  // not log a fast statement. The count of 1 also shows that NewDB's own ping adds no line.
  for (const Case tc : {Case{"INFO", false, 1}, Case{"info", true, 0}, Case{"", false, 0}}) {
    SCOPED_TRACE(tc.level);
    std::vector<std::string> lines;
    OpenHooks hooks;
    hooks.statement_sink = [&](std::string_view l) { lines.emplace_back(l); };
    DBConfig c = Sqlite("levels.db");
    c.log_level = tc.level;
    c.not_print_sql = tc.not_print;
    auto h = NewDB(c, hooks);
    ASSERT_TRUE(h.ok());
    ASSERT_TRUE((*h)->Query(Ctx(), "SELECT ?", {Value(int64_t{1})}).ok());
    EXPECT_EQ(lines.size(), tc.lines_for_one_fast_statement);
  }
}

TEST(PostgresConnText, FollowsTheFixedLayoutAndQuotesWhatWouldBreakIt) {
  DBConfig c;
  c.host = "127.0.0.1";
  c.port = 5432;
  c.user = "u";
  c.db_name = "cms";
  c.ssl_mode = "disable";
  c.password = "pw";
  // The double blanks before user and password belong to the fixed layout.
  EXPECT_EQ(PostgresConnText(c),
            "host=127.0.0.1 port=5432  user=u dbname=cms sslmode=disable  password=pw "
            "TimeZone=Asia/Shanghai");
  // An empty value or one with a blank, quote or backslash would otherwise run into the next
  // key ("password= TimeZone=..." reads as the password "TimeZone=...").
  struct Case {
    const char* password;
    const char* written;
  };
  // Quotes and backslashes are escaped with a backslash inside single quotes, so it's is written
  // as 'it\'s'. The doubled backslashes below are C++ escapes.
  const Case cases[] = {
      {"", "password=''"},
      {"a b", "password='a b'"},
      {"it's", "password='it\\'s'"},
      {"back\\slash", "password='back\\\\slash'"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.password);
    c.password = tc.password;
    // The text on both sides is part of the search, so the value must begin and end exactly there.
    EXPECT_NE(PostgresConnText(c).find(std::string("  ") + tc.written + " TimeZone="),
              std::string::npos)
        << PostgresConnText(c);
  }
}

// NewDB over each engine's configuration: open, ping, run a statement.
class NewDBEngineTest : public lr::testing::EngineTest {};

TEST_P(NewDBEngineTest, OpensTheConfiguredEngine) {
  DBConfig c = engine().Config();
  // Keeps the ping's connection, which the idle count below relies on.
  c.max_idle_conns = 1;
  auto h = NewDB(c);
  ASSERT_TRUE(h.ok()) << h.error().message();
  EXPECT_EQ((*h)->dialect(), dialect());
  EXPECT_EQ((*h)->pool().stats().idle, 1);
  auto r = (*h)->Query(Ctx(), "SELECT ?", {Value(int64_t{42})});
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_EQ(r->rows[0][0], Value(int64_t{42}));
  if (dialect() == Dialect::kPostgres) {
    // The connection text's TimeZone reaches the session.
    auto tz = (*h)->Query(Ctx(), "SHOW TimeZone", {});
    ASSERT_TRUE(tz.ok()) << tz.error().message();
    EXPECT_EQ(tz->rows[0][0], Value(std::string("Asia/Shanghai")));
  }
}

TEST_P(NewDBEngineTest, WrongPasswordOrDatabaseFailsWithTheServerText) {
  if (dialect() == Dialect::kSqlite) GTEST_SKIP() << "SQLite has no server";
  for (const char* what : {"password", "database"}) {
    SCOPED_TRACE(what);
    DBConfig c = engine().Config();
    if (std::string(what) == "password") {
      // The user name changes along with the password so that the server's message has a distinct
      // name to look for.
      c.user = "lr_no_such_user";
      c.password = "wrong";
    } else {
      c.db_name = "lr_no_such_database";
    }
    auto h = NewDB(c);
    ASSERT_FALSE(h.ok());
    // The conversion to std::string makes this compare the text; two char pointers would compare
    // addresses.
    EXPECT_NE(h.error().message().find(what == std::string("password") ? "lr_no_such_user"
                                                                       : "lr_no_such_database"),
              std::string::npos)
        << h.error().message();
  }
}

LR_ENGINE_SUITE(NewDBEngineTest);

}  // namespace
}  // namespace lr::db
