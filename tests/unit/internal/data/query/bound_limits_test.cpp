// Statements past the engines' limits: more rows than one insert may bind, identifier lists
// longer than a statement may bind one by one, LIKE patterns longer than any stored text, and
// counters raised past their type's bounds.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "internal/data/query/query.h"
#include "internal/data/query/renderer.h"
#include "tests/unit/internal/data/query/test_db.h"

namespace lr::query {
namespace {

using testing::TestDb;

// More than any engine binds in one statement: 65,535 on PostgreSQL and MySQL.
constexpr int64_t kMany = 70'000;

class BoundLimitsTest : public testing::EngineCase {
 protected:
  TestItemDo Fresh() { return items.WithContext(Ctx::Background()); }

  // kMany items named n0, n1, ... by the layer's own multi-row insert.
  std::vector<model::TestItem> CreateMany() {
    std::vector<model::TestItem> rows(kMany);
    for (int64_t i = 0; i < kMany; ++i) {
      rows[i].name = "n" + std::to_string(i);
      rows[i].hits = 1;
    }
    Error e = Fresh().Create(rows);
    EXPECT_FALSE(e) << e.message();
    return rows;
  }

  TestDb db;
  TestItemDesc items = db.Items();
};

TEST_P(BoundLimitsTest, AnInsertOfMoreRowsThanOneStatementBindsWritesThemAll) {
  const std::vector<model::TestItem> rows = CreateMany();
  EXPECT_EQ(db.Int("SELECT COUNT(*) FROM t_test_item"), kMany);
  EXPECT_EQ(db.Int("SELECT COUNT(DISTINCT f_id) FROM t_test_item"), kMany);
  // Every row got the key the database gave it.
  std::vector<int64_t> ids;
  for (const auto& r : rows) ids.push_back(r.id);
  EXPECT_EQ(*Fresh().Where(items.ID.In(ids)).Count(), kMany);

  // All or none: a clash in the last statement leaves nothing of the earlier ones.
  std::vector<model::TestItem> more(kMany);
  for (int64_t i = 0; i < kMany; ++i) more[i].name = "m" + std::to_string(i);
  more.back().name = "n0";  // the unique name of a stored row
  EXPECT_TRUE(Fresh().Create(more));
  EXPECT_EQ(db.Int("SELECT COUNT(*) FROM t_test_item"), kMany);
}

TEST_P(BoundLimitsTest, ALongIdentifierListIsOneStatementOfAnyLength) {
  const std::vector<model::TestItem> rows = CreateMany();
  std::vector<int64_t> ids, half;
  for (size_t i = 0; i < rows.size(); ++i) {
    ids.push_back(rows[i].id);
    if (i % 2 == 0) half.push_back(rows[i].id);
  }
  const int64_t n = static_cast<int64_t>(half.size());
  db.Reset();
  auto found = Fresh().Where(items.ID.In(half)).Order(items.ID.Asc()).Find();
  ASSERT_TRUE(found.ok()) << found.error().message();
  ASSERT_EQ(static_cast<int64_t>(found->size()), n);
  EXPECT_EQ(found->front().id, half.front());
  EXPECT_EQ(found->back().id, half.back());
  EXPECT_EQ(*Fresh().Where(items.ID.NotIn(half)).Count(), kMany - n);
  EXPECT_EQ(db.statements(), 2);

  auto raised = Fresh().Where(items.ID.In(half)).UpdateColumn(items.Hits, items.Hits.Add(1));
  ASSERT_FALSE(raised.error) << raised.error.message();
  EXPECT_EQ(raised.rows_affected, n);
  EXPECT_EQ(db.Int("SELECT SUM(f_hits) FROM t_test_item"), kMany + n);
  auto gone = Fresh().Where(items.ID.In(ids)).Delete();
  ASSERT_FALSE(gone.error) << gone.error.message();
  EXPECT_EQ(gone.rows_affected, kMany);
  EXPECT_EQ(*Fresh().Count(), 0);
}

TEST_P(BoundLimitsTest, APatternLongerThanAnyStoredTextMatchesAsLike) {
  // 400 characters: a name every engine holds.
  // Lower-case letters in no repeating order.
  std::string stored;
  for (uint32_t x = 7; stored.size() < 400;) {
    x = x * 1103515245u + 12345u;
    stored += static_cast<char>('a' + (x >> 16) % 26);
  }
  db.Seed({stored, "short", "Long" + stored.substr(4)});
  const std::string inner = stored.substr(50, 300);
  struct Case {
    const char* what;
    std::string pattern;
    int64_t like;  // rows LIKE matches; NOT LIKE matches the others
  } cases[] = {
      {"inside", "%" + inner + "%", 2},
      {"inside, an underscore for a letter",
       "%" + inner.substr(0, 100) + "_" + inner.substr(101) + "%", 2},
      {"the whole text", stored, 1},
      {"past the end", "%" + stored.substr(200) + "x%", 0},
      {"longer than every text", "%" + stored + stored + "%", 0},
      {"underscores only, as many as the text holds", std::string(400, '_'), 2},
      {"one underscore more than any text", "%" + std::string(401, '_') + "%", 0},
      {"wildcards mixed in runs", "%" + inner.substr(0, 80) + "%_%%_%" + inner.substr(90) + "%", 2},
      {"fewer letters than the wildcards skip",
       "%" + inner.substr(0, 80) + "%" + std::string(300, '_') + "%", 0},
      {"an escaped percent is a letter", "%" + inner + "\\%%", 0},
  };
  // SQLite's LIKE ignores the case of ASCII letters; the others keep it.
  const int64_t upper = db.dialect() == db::Dialect::kSqlite ? 1 : 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(*Fresh().Where(items.Name.Like(c.pattern)).Count(), c.like);
    EXPECT_EQ(*Fresh().Where(items.Name.NotLike(c.pattern)).Count(), 3 - c.like);
  }
  EXPECT_EQ(*Fresh().Where(items.Name.Like("%" + stored.substr(4, 200) + "%")).Count(), 2);
  EXPECT_EQ(*Fresh().Where(items.Name.Like("long" + stored.substr(4, 200) + "%")).Count(), upper);
}

TEST_P(BoundLimitsTest, AClampedCounterStaysAnIntegerAtItsBounds) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  db.Seed({"a"});
  db.Raw("UPDATE t_test_item SET f_hits = 0");
  auto add = [&](int64_t v) {
    auto r = Fresh().Where(items.Name.Eq("a")).UpdateColumn(items.Hits, items.Hits.AddClamped(v));
    EXPECT_FALSE(r.error) << r.error.message();
  };
  struct Step {
    int64_t add;
    int64_t after;
  } steps[] = {{kMax, kMax}, {kMax, kMax}, {1, kMax},     {kMin, -1},
               {kMin, kMin}, {-1, kMin},   {5, kMin + 5}, {0, kMin + 5}};
  for (const Step& s : steps) {
    add(s.add);
    EXPECT_EQ(db.Int("SELECT f_hits FROM t_test_item"), s.after) << s.add;
  }
  if (db.dialect() == db::Dialect::kSqlite) {
    add(kMax);
    add(kMax);
    EXPECT_EQ(db.Int("SELECT typeof(f_hits) = 'integer' FROM t_test_item"), 1);
  }
}

TEST(BoundLimits, SqliteBindsAsManyValuesAsTheRendererSends) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
  const int most = sqlite3_limit(raw, SQLITE_LIMIT_VARIABLE_NUMBER, -1);
  sqlite3_close(raw);
  EXPECT_GE(static_cast<size_t>(most), RendererFor(db::Dialect::kSqlite)->MaxBoundValues());
}

}  // namespace

LR_ENGINE_SUITE(BoundLimitsTest);

}  // namespace lr::query
