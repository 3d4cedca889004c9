// The stand-in for LIKE on patterns too long for SQLite agrees with SQLite's own LIKE wherever
// that one answers, and keeps matching past its limit.
#include "common/db/sqlite_long_like.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/resource.h>

#include <string>
#include <vector>

namespace lr::db {
namespace {

// SQLite itself is the judge here: one prepared statement is run for each pairing of the texts and
// patterns below, and SqliteLikeMatch must give the same answer. No table is needed, since both
// operands are bound, the text as ?1 and the pattern as ?2.
TEST(SqliteLongLikeTest, AgreesWithSqliteOnEveryTextAndPattern) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT ?1 LIKE ?2 ESCAPE '\\'", -1, &st, nullptr), SQLITE_OK);
  const std::vector<std::string> texts = {
      "",    "a",      "abc",   "ABC",     "a%c",    "a_c",       "a\\c",
      "aXc", "日本語", "x日y",  "aaa",     "ababab", "mississip", "Straße",
      "é",   "É",      "\x80z", "abaabab", "aabaab", "abcabd",    "ABAB",
  };
  // Covers wildcards alone and doubled, escaped wildcards, a pattern that ends in a bare escape
  // character, and repeated pieces such as '%abab%' that force a matcher to go back after a
  // partial match.
  const std::vector<std::string> patterns = {
      "",        "%",       "%%",     "_",        "___",   "a",         "A",      "a%",
      "%c",      "%b%",     "a_c",    "A_C",      "a\\%c", "a\\_c",     "a\\\\c", "\\",
      "ab\\",    "%日%",    "x_y",    "%%a%%",    "a%b%c", "%ab%ab%",   "_%_",    "%ss%ss%",
      "%s_s%ip", "STRASSE", "stra_e", "é",        "%\\",   "\\a\\b\\c", "_z",     "%ab%",
      "%abab%",  "%aab%",   "%aba%",  "%abcabd%", "%bab",  "%a_ab%",    "%_ab_%", "%aBa%",
  };
  for (const std::string& t : texts) {
    for (const std::string& p : patterns) {
      // A statement that has returned a row refuses new bindings until it is reset, so without
      // this each later pair would be judged on the first one's values.
      sqlite3_reset(st);
      sqlite3_bind_text(st, 1, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
      sqlite3_bind_text(st, 2, p.data(), static_cast<int>(p.size()), SQLITE_STATIC);
      ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
      const bool sqlite_says = sqlite3_column_int(st, 0) != 0;
      EXPECT_EQ(SqliteLikeMatch(t, p), sqlite_says) << "'" << t << "' LIKE '" << p << "'";
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
}

// The text is 60,002 bytes: one 'A', 60,000 times 'y', one 'b'. The third pattern matches because
// its '%' takes up the 10,000 'y' left between two runs of 25,000. The fifth fails by a single
// byte, as it asks for 60,001 'y' before the 'b'.
TEST(SqliteLongLikeTest, MatchesPatternsPastSqlitesLimit) {
  const std::string y(60'000, 'y');
  const std::string text = "A" + y + "b";
  struct Case {
    std::string pattern;
    bool match;
  } cases[] = {
      {"%" + y.substr(0, 50'001) + "B%", true},
      {"%" + y.substr(0, 50'001) + "c%", false},
      {"a" + y.substr(0, 25'000) + "%" + y.substr(0, 25'000) + "b", true},
      {"%" + y.substr(0, 25'000) + "_" + y.substr(0, 25'000) + "%", true},
      {"%" + y + "yb%", false},
      {std::string(60'000, '%'), true},
  };
  for (const Case& c : cases) {
    // A pattern within the limit would prove nothing about matching beyond it.
    ASSERT_GT(c.pattern.size(), kSqliteLikePatternMax);
    EXPECT_EQ(SqliteLikeMatch(text, c.pattern), c.match) << c.pattern.substr(0, 40);
  }
}

// User and system time of the whole process, so waiting for a processor on a loaded machine does
// not count.
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A long pattern costs its compilation once per statement, not once per row: a table of short
// texts against a 60,000-byte keyword takes a small part of a second.
TEST(SqliteLongLikeTest, ALongPatternIsCompiledOncePerStatement) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  // Must come before the prepare below, which fails while lr_like is unknown to the connection.
  ASSERT_TRUE(RegisterSqliteLongLike(db));
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE t (x TEXT);"
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                         "50000) INSERT INTO t SELECT 'name ' || i FROM n;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM t WHERE lr_like(x, ?)", -1, &st, nullptr),
            SQLITE_OK);
  std::string pattern = "%";
  // Steps of 7 through 26 letters visit each letter before repeating: a, h, o, v, c and so on. No
  // row is longer than the 10 bytes of 'name 50000', so none can match.
  for (int i = 0; pattern.size() < 60'000; ++i) pattern += static_cast<char>('a' + i * 7 % 26);
  pattern += "_%";
  sqlite3_bind_text(st, 1, pattern.data(), static_cast<int>(pattern.size()), SQLITE_STATIC);
  const double before = CpuSeconds();
  // COUNT(*) gives its one row after reading the whole table, so this single step covers all
  // 50,000 matches.
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 0);
  // Compiling it for each of the 50,000 rows took about ten seconds.
  EXPECT_LT(CpuSeconds() - before, 2.0);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

}  // namespace
}  // namespace lr::db
