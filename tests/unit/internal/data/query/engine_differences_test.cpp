// What differs between the engines by their nature, shown once so the shared suites need not
// guess: LIKE's case sensitivity under the default collation, and what MySQL, without
// RETURNING, cannot tell. Everything else in the query suites holds on every engine alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/data/query/query.h"
#include "tests/unit/internal/data/query/test_db.h"

namespace lr::query {
namespace {

using testing::TestDb;

class EngineDifferencesTest : public testing::EngineCase {
 protected:
  TestItemDo Fresh() { return items.WithContext(Ctx::Background()); }

  TestDb db;
  TestItemDesc items = db.Items();
};

// The backslash escapes '%' and '_' everywhere; only case sensitivity is the engine's own:
// SQLite's LIKE ignores ASCII case; PostgreSQL's never does; MySQL's follows the column's
// collation, and while the server's default one ignores case, our tables are made with
// utf8mb4_bin, so there LIKE and equality match case as on PostgreSQL.
TEST_P(EngineDifferencesTest, LikeEscapesAlikeAndCaseFollowsTheEngine) {
  db.Seed({"Alpha", "alpha", "50%off", "50 off", "a_b", "axb", "back\\slash"});
  const bool ignores_case = db.dialect() == db::Dialect::kSqlite;
  struct Case {
    const char* pattern;
    int64_t want;
  };
  const std::vector<Case> cases = {
      {"alpha", ignores_case ? 2 : 1},
      {"ALPHA", ignores_case ? 2 : 0},
      {"al%", ignores_case ? 2 : 1},
      {"50\\%%", 1},         // "50%off" only
      {"50%", 2},            // both
      {"a\\_b", 1},          // the underscore itself
      {"a_b", 2},            // any one character
      {"back\\\\slash", 1},  // an escaped backslash
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    auto n = Fresh().Where(items.Name.Like(c.pattern)).Count();
    ASSERT_TRUE(n.ok()) << n.error().message();
    EXPECT_EQ(*n, c.want);
    auto rest = Fresh().Where(items.Name.NotLike(c.pattern)).Count();
    ASSERT_TRUE(rest.ok()) << rest.error().message();
    EXPECT_EQ(*rest, 7 - c.want);
  }
}

// Without RETURNING the keys of rows that might have been skipped on conflict stay unknown;
// keys of plain inserts come back alike.
TEST_P(EngineDifferencesTest, WhatOnlyReturningTells) {
  const bool returning = db.dialect() != db::Dialect::kMySQL;
  db.Seed({"a"});

  std::vector<model::TestItem> rows(2);
  rows[0].name = "b";
  rows[1].name = "c";
  ASSERT_FALSE(Fresh().Clauses(Conflict({items.DeletedAt, items.Name}).DoNothing()).Create(rows));
  EXPECT_EQ(rows[1].id, returning ? 3 : 0);

  std::vector<model::TestItem> plain(2);
  plain[0].name = "d";
  plain[1].name = "e";
  ASSERT_FALSE(Fresh().Create(plain));
  EXPECT_GT(plain[0].id, 0);
  EXPECT_EQ(plain[1].id, plain[0].id + 1);
  EXPECT_EQ(*Fresh().Where(items.ID.Eq(plain[1].id), items.Name.Eq("e")).Count(), 1);
}

}  // namespace

LR_ENGINE_SUITE(EngineDifferencesTest);

}  // namespace lr::query
