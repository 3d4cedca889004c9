// Building operations: how conditions group (with the live-row condition), paging counts,
// refused additions, value semantics, joins and sub-queries, all run against a real database.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "internal/data/query/query.h"
#include "tests/unit/internal/data/query/test_db.h"

namespace lr::query {
namespace {

using testing::TestDb;

std::vector<std::string> Names(const Result<std::vector<model::TestItem>>& rows) {
  EXPECT_TRUE(rows.ok()) << rows.error().message();
  std::vector<std::string> out;
  if (!rows.ok()) return out;
  for (const auto& r : *rows) out.push_back(r.name);
  std::sort(out.begin(), out.end());
  return out;
}

class BuildingTest : public testing::EngineCase {
 protected:
  void SetUp() override {
    EngineCase::SetUp();
    if (IsSkipped()) return;
    db.Seed({"a", "b"}, 1);
    db.Seed({"c", "d"}, 2);
    db.Raw("UPDATE t_test_item SET f_deleted_at = 50 WHERE f_name = 'd'");
  }
  TestItemDo Fresh() { return items.WithContext(Ctx::Background()); }

  TestDb db;
  TestItemDesc items = db.Items();
};

// A soft-deleted row ("d") must never come back through an OR alternative, and AND binds
// before OR as SQL reads it.
TEST_P(BuildingTest, OrAlternativesStayInsideTheLiveRowCondition) {
  const TestItemDesc& t = items;
  struct Case {
    const char* what;
    std::function<TestItemDo(TestItemDo)> build;
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {"a AND b OR c",
       [&](TestItemDo d) {
         return d.Where(t.Name.Eq("a")).Where(t.SiteID.Eq(1)).Or(t.Name.Eq("d"));
       },
       {"a"}},
      {"x OR (a AND b)",
       [&](TestItemDo d) { return d.Where(t.SiteID.Eq(2)).Or(t.Name.Eq("a"), t.SiteID.Eq(1)); },
       {"a", "c"}},
      {"leading OR trades places",
       [&](TestItemDo d) { return d.Or(t.Name.Eq("d")).Where(t.Name.Eq("c")); },
       {"c"}},
      {"only OR alternatives",
       [&](TestItemDo d) { return d.Or(t.Name.Eq("d")).Or(t.Name.Eq("b")); },
       {"b"}},
      {"query object as one group",
       [&](TestItemDo d) {
         return d.Where(t.SiteID.Eq(1), Fresh().Where(t.Name.Eq("a")).Or(t.Name.Eq("d")));
       },
       {"a"}},
      {"NOT a AND NOT b",
       [&](TestItemDo d) { return d.Not(t.Name.Eq("a"), t.Name.Eq("b")); },
       {"c"}},
      {"NOT of a group",
       [&](TestItemDo d) { return d.Not(Fresh().Where(t.Name.Eq("a")).Or(t.Name.Eq("c"))); },
       {"b"}},
      {"IN and NOT IN",
       [&](TestItemDo d) {
         return d.Where(t.Name.In({"a", "b", "d"})).Where(t.Name.NotIn({"b"}));
       },
       {"a"}},
      {"empty IN matches nothing",
       [&](TestItemDo d) { return d.Where(t.Name.In({})).Or(t.Name.Eq("d")); },
       {}},
      {"LIKE pattern is a value",
       [&](TestItemDo d) { return d.Where(t.Name.Like("%' OR 1=1 --")).Or(t.Name.Like("c%")); },
       {"c"}},
      {"unscoped sees the deleted row",
       [&](TestItemDo d) { return d.Unscoped().Where(t.Name.Eq("a")).Or(t.Name.Eq("d")); },
       {"a", "d"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestItemDo d = c.build(Fresh());
    EXPECT_EQ(Names(d.Find()), c.want);
    auto n = d.Count();
    ASSERT_TRUE(n.ok()) << n.error().message();
    EXPECT_EQ(*n, static_cast<int64_t>(c.want.size()));
  }
}

TEST_P(BuildingTest, AnUpdateThroughAnOrNeverReachesADeletedRow) {
  const TestItemDesc& t = items;
  WriteResult res = Fresh().Where(t.Name.Eq("a")).Or(t.Name.Eq("d")).UpdateSimple(t.Hits.Add(1));
  ASSERT_FALSE(res.error) << res.error.message();
  EXPECT_EQ(res.rows_affected, 1);
  EXPECT_EQ(db.Int("SELECT f_hits FROM t_test_item WHERE f_name = 'd'"), 0);
}

// Rows reached by their keys alone: the same rows and counts as without the hint, the
// soft-deleted row still out of reach, other conditions still applied; SQLite is told to use
// no index of its own in every statement, the other engines get plain SQL.
TEST_P(BuildingTest, RowsReachedByKeyAloneKeepEveryCondition) {
  const TestItemDesc& t = items;
  const int64_t a = db.Int("SELECT f_id FROM t_test_item WHERE f_name = 'a'");
  const int64_t b = db.Int("SELECT f_id FROM t_test_item WHERE f_name = 'b'");
  const int64_t c = db.Int("SELECT f_id FROM t_test_item WHERE f_name = 'c'");
  const int64_t d = db.Int("SELECT f_id FROM t_test_item WHERE f_name = 'd'");
  db.Reset();
  auto keyed = Fresh().ByKey().Where(t.ID.In({a, c, d}), t.SiteID.Eq(1));
  EXPECT_EQ(Names(keyed.Find()), (std::vector<std::string>{"a"}));
  EXPECT_EQ(*keyed.Count(), 1);
  WriteResult raised = Fresh().ByKey().Where(t.ID.In({b, c, d})).UpdateSimple(t.Hits.Add(5));
  ASSERT_FALSE(raised.error) << raised.error.message();
  EXPECT_EQ(raised.rows_affected, 2);
  WriteResult removed = Fresh().ByKey().Where(t.ID.Eq(b)).Delete();
  ASSERT_FALSE(removed.error) << removed.error.message();
  EXPECT_EQ(removed.rows_affected, 1);
  const std::vector<std::string> lines = db.sql();
  ASSERT_EQ(lines.size(), 4u);
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("\"t_test_item\" NOT INDEXED") != std::string::npos,
              db.dialect() == db::Dialect::kSqlite)
        << line;
  }
  EXPECT_EQ(db.Int("SELECT f_hits FROM t_test_item WHERE f_name = 'c'"), 5);
  EXPECT_EQ(db.Int("SELECT f_hits FROM t_test_item WHERE f_name = 'd'"), 0);
  EXPECT_EQ(Names(Fresh().Find()), (std::vector<std::string>{"a", "c"}));
}

class LimitOffsetTest : public testing::EngineCase {};

TEST_P(LimitOffsetTest, ZeroKeepsNegativeRemoves) {
  TestDb db;
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) names.push_back("n" + std::to_string(i));
  db.Seed(names);
  auto items = db.Items();
  struct Case {
    const char* what;
    std::function<TestItemDo(TestItemDo)> build;
    size_t want;
  };
  const std::vector<Case> cases = {
      {"limit 10 then 0 keeps 10", [](TestItemDo d) { return d.Limit(10).Limit(0); }, 10},
      {"limit 3 then -1 removes it", [](TestItemDo d) { return d.Limit(3).Limit(-1); }, 12},
      {"limit 0 alone", [](TestItemDo d) { return d.Limit(0); }, 12},
      {"limit -5 alone", [](TestItemDo d) { return d.Limit(-5); }, 12},
      {"offset 5 without limit reads the rest", [](TestItemDo d) { return d.Offset(5); }, 7},
      {"offset 5 then -1 removes it", [](TestItemDo d) { return d.Offset(5).Offset(-1); }, 12},
      {"offset 5 then 0 keeps it", [](TestItemDo d) { return d.Offset(5).Offset(0); }, 7},
      {"offset -5 with limit 3", [](TestItemDo d) { return d.Offset(-5).Limit(3); }, 3},
      {"offset 10 limit 5", [](TestItemDo d) { return d.Offset(10).Limit(5); }, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto rows = c.build(items.WithContext(Ctx::Background())).Find();
    ASSERT_TRUE(rows.ok()) << rows.error().message();
    EXPECT_EQ(rows->size(), c.want);
  }
}

// A refused addition is carried to the run, which returns it without sending any SQL.
TEST_P(BuildingTest, RefusedAdditionsFailTheRunAndSendNothing) {
  auto q = db.Q();
  const TestItemDesc& t = items;
  struct Case {
    const char* what;
    std::function<TestItemDo()> build;
    std::string failure;
  };
  const std::vector<Case> cases = {
      {"join without condition", [&] { return Fresh().Join(q.Site); }, "empty condition"},
      {"sort key that is no column",
       [&] { return Fresh().Order(t.GetFieldByName("f_name; DROP TABLE t_test_item").first); },
       "unknown column"},
      {"sort key by field name",
       [&] { return Fresh().Order(t.GetFieldByName("Name").first.Desc()); }, "unknown column"},
      {"alias that is no identifier",
       [&] { return Fresh().Select(t.Name.As("x\" FROM t_admin --")); },
       "invalid alias: x\" FROM t_admin --"},
      {"omit of another table's column", [&] { return Fresh().Omit(q.Site.SiteName); },
       "column f_site_name is not a column of t_test_item"},
      {"refused sub-query in a condition",
       [&] { return Fresh().Where(Fresh().Columns(t.ID).In(Fresh().Join(q.Site))); },
       "empty condition"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestItemDo d = c.build();
    db.Reset();
    auto rows = d.Find();
    ASSERT_FALSE(rows.ok());
    EXPECT_EQ(rows.error().message(), c.failure);
    EXPECT_FALSE(d.Count().ok());
    EXPECT_FALSE(d.First().ok());
    EXPECT_TRUE(d.Where(t.ID.Gt(0)).UpdateSimple(t.Hits.Add(1)).error);
    EXPECT_TRUE(d.Where(t.ID.Gt(0)).Delete().error);
    EXPECT_EQ(db.statements(), 0);
  }
}

TEST_P(BuildingTest, SortKeysFoundByNameOrder) {
  const TestItemDesc& t = items;
  db.Raw("UPDATE t_test_item SET f_hits = 10 WHERE f_name = 'b'");
  auto [hits, found] = t.GetFieldByName("f_hits");
  ASSERT_TRUE(found);
  EXPECT_EQ(Names(Fresh().Order(hits.Desc()).Limit(1).Find()), std::vector<std::string>{"b"});
  EXPECT_EQ(Names(Fresh().Order(hits, t.Name.Desc()).Limit(1).Find()),
            std::vector<std::string>{"c"});
}

TEST_P(BuildingTest, BuildingNeverChangesItsReceiver) {
  const TestItemDesc& t = items;
  TestItemDo base = Fresh().Where(t.SiteID.Eq(1));
  TestItemDo narrow = base.Where(t.Name.Eq("a"));
  TestItemDo wide = base.Or(t.Name.Eq("c"));
  TestItemDo limited = base.Limit(1);
  EXPECT_EQ(Names(narrow.Find()), (std::vector<std::string>{"a"}));
  EXPECT_EQ(Names(wide.Find()), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(Names(limited.Find()).size(), 1u);
  EXPECT_EQ(Names(base.Find()), (std::vector<std::string>{"a", "b"}));
  // The descriptor's own query object is untouched by all of it.
  EXPECT_EQ(Names(Fresh().Find()), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(Names(base.Where().Find()), (std::vector<std::string>{"a", "b"}));
}

struct ItemWithSite {
  std::string name;
  std::string site_name;
  int64_t hits = 0;
};

// An id and the number of all matches beside it.
struct IdAndTotal {
  int64_t id = 0;
  int64_t total = 0;
};

}  // namespace

template <>
struct ScanFields<IdAndTotal> {
  static constexpr std::pair<const char*, model::Member<IdAndTotal>> kFields[] = {
      {"k", &IdAndTotal::id}, {"n", &IdAndTotal::total}};
};

template <>
struct ScanFields<ItemWithSite> {
  static constexpr std::pair<const char*, model::Member<ItemWithSite>> kFields[] = {
      {"f_name", &ItemWithSite::name},
      {"site_name", &ItemWithSite::site_name},
      {"f_hits", &ItemWithSite::hits}};
};

namespace {

TEST_P(BuildingTest, JoinsAndSubqueries) {
  auto q = db.Q();
  const TestItemDesc& t = items;
  db.Raw(
      "INSERT INTO t_site (f_id, f_site_name, f_type, f_order, f_created_user_id, "
      "f_created_user_name, f_created_at, f_updated_at, f_deleted_at) VALUES "
      "(1, 'one', 1, 0, 1, 'x', 1, 1, 0)");

  std::vector<ItemWithSite> joined;
  Error e = Fresh()
                .Select(t.Name, q.Site.SiteName.As("site_name"), t.Hits)
                .Join(q.Site, q.Site.ID.EqCol(t.SiteID))
                .Order(t.Name)
                .Scan(&joined);
  ASSERT_FALSE(e) << e.message();
  ASSERT_EQ(joined.size(), 2u);
  EXPECT_EQ(joined[0].name, "a");
  EXPECT_EQ(joined[0].site_name, "one");

  // An aliased descriptor joins under its alias.
  auto s = q.Site.As("s");
  EXPECT_EQ(Names(Fresh().Join(s, s.ID.EqCol(t.SiteID), s.SiteName.Eq("one")).Find()),
            (std::vector<std::string>{"a", "b"}));
  // Joins that lead find the same rows with the same total; on SQLite the table is then
  // reached by its key alone, and a statement without a join takes no hint.
  db.Reset();
  auto led = Fresh().Join(s, s.ID.EqCol(t.SiteID), s.SiteName.Eq("one")).JoinsLead().Order(t.Name);
  EXPECT_EQ(Names(led.Find()), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(*led.Count(), 2);
  EXPECT_EQ(Names(Fresh().JoinsLead().Where(t.Name.Eq("c")).Find()),
            (std::vector<std::string>{"c"}));
  const std::vector<std::string> lines = db.sql();
  ASSERT_EQ(lines.size(), 3u);
  const bool hinted = db.dialect() == db::Dialect::kSqlite;
  EXPECT_EQ(lines[0].find("\"t_test_item\" NOT INDEXED INNER JOIN") != std::string::npos, hinted)
      << lines[0];
  EXPECT_EQ(lines[1].find("NOT INDEXED") != std::string::npos, hinted) << lines[1];
  EXPECT_EQ(lines[2].find("NOT INDEXED"), std::string::npos) << lines[2];
  // Led through one of the table's declared indexes: the same rows, the index named on SQLite
  // only; a name the schema does not declare is refused before anything is sent.
  db.Reset();
  auto via = Fresh()
                 .Join(s, s.ID.EqCol(t.SiteID), s.SiteName.Eq("one"))
                 .JoinsLead("i_uq_test_name")
                 .Order(t.Name);
  EXPECT_EQ(Names(via.Find()), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(*via.Count(), 2);
  ASSERT_EQ(db.sql().size(), 2u);
  for (const std::string& line : db.sql()) {
    EXPECT_EQ(
        line.find("\"t_test_item\" INDEXED BY \"i_uq_test_name\" INNER JOIN") != std::string::npos,
        hinted)
        << line;
    EXPECT_EQ(line.find("NOT INDEXED"), std::string::npos) << line;
  }
  db.Reset();
  auto unknown = Fresh().Join(s, s.ID.EqCol(t.SiteID)).JoinsLead("i_none; DROP TABLE t_test_item");
  auto refused = unknown.Find();
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().message().find("no index"), std::string::npos)
      << refused.error().message();
  EXPECT_TRUE(db.sql().empty());

  // Columns tested against a sub-query.
  auto sub = Fresh().Select(t.ID).Where(t.Name.In({"b", "c"}));
  EXPECT_EQ(Names(Fresh().Where(Fresh().Columns(t.ID).In(sub)).Find()),
            (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(Names(Fresh().Where(Fresh().Columns(t.ID).NotIn(sub)).Find()),
            (std::vector<std::string>{"a"}));
  // A sub-query over a soft-deleted table sees live rows only.
  auto deleted = Fresh().Select(t.ID).Where(t.Name.Eq("d"));
  EXPECT_EQ(Names(Fresh().Unscoped().Where(Fresh().Columns(t.ID).In(deleted)).Find()),
            std::vector<std::string>{});
}

TEST_P(BuildingTest, GroupAndDistinct) {
  const TestItemDesc& t = items;
  db.Seed({"e"}, 1);
  auto groups = Fresh().Select(t.SiteID).Group(t.SiteID).Count();
  ASSERT_TRUE(groups.ok()) << groups.error().message();
  EXPECT_EQ(*groups, 2);  // a grouped count counts the groups: sites 1 and 2
  auto distinct = Fresh().Distinct(t.SiteID).Count();
  ASSERT_TRUE(distinct.ok()) << distinct.error().message();
  EXPECT_EQ(*distinct, 2);
  std::vector<int64_t> sites;
  ASSERT_FALSE(Fresh().Distinct(t.SiteID).Order(t.SiteID).Pluck(t.SiteID, &sites));
  EXPECT_EQ(sites, (std::vector<int64_t>{1, 2}));
}

// Per-group branches, each with its own order and limit, read as one derived table joined back
// to whole rows; and a page that carries the number of all its matches on every row.
TEST_P(BuildingTest, UnionBranchesKeepTheirLimitsAndCountsSpanTheWholeMatch) {
  const TestItemDesc& t = items;
  db.Seed({"e", "f"}, 1);  // ids 5 and 6
  db.Raw("UPDATE t_test_item SET f_hits = 7 WHERE f_name IN ('a', 'f')");
  // Live rows: site 1 a (id 1, 7 hits), b (2, 0), e (5, 0), f (6, 7); site 2 c (3, 0).
  auto top = [&](int64_t site, int64_t n) {
    return Fresh()
        .Where(t.SiteID.Eq(site))
        .Select(t.ID.As("k"), t.SiteID.As("g"))
        .Order(t.Hits.Desc(), t.ID.Desc())
        .Limit(n)
        .As("b");
  };
  auto both = UnionAll({top(1, 2), top(2, 2), top(1, 1)}, "u");
  auto rows =
      Fresh().Join(both, both.Int("k").EqCol(t.ID)).Select(t.ALL, both.Int("g")).FindKeyed();
  ASSERT_TRUE(rows.ok()) << rows.error().message();
  std::vector<std::pair<int64_t, std::string>> got;
  for (const auto& [group, row] : *rows) got.emplace_back(group, row.name);
  std::sort(got.begin(), got.end());
  // Site 1's two most hit (f, a), site 2's only one (c), and site 1's first again (f).
  const std::vector<std::pair<int64_t, std::string>> want = {
      {1, "a"}, {1, "f"}, {1, "f"}, {2, "c"}};
  EXPECT_EQ(got, want);

  std::vector<IdAndTotal> page;
  ASSERT_FALSE(Fresh()
                   .Where(t.SiteID.Eq(1))
                   .Select(t.ID.As("k"), CountOver().As("n"))
                   .Order(t.ID.Desc())
                   .Limit(3)
                   .Scan(&page));
  ASSERT_EQ(page.size(), 3u);
  for (const IdAndTotal& r : page) EXPECT_EQ(r.total, 4) << r.id;
  EXPECT_EQ(page.front().id, 6);

  // Refused before any statement: a union without a branch, or with an alias that is no
  // identifier, or a branch that was itself refused.
  db.Reset();
  auto none = UnionAll({}, "u");
  EXPECT_FALSE(Fresh().Join(none, none.Int("k").EqCol(t.ID)).Find().ok());
  auto badly = UnionAll({top(1, 1)}, "u;");
  EXPECT_FALSE(Fresh().Join(badly, badly.Int("k").EqCol(t.ID)).Find().ok());
  auto refused = UnionAll({top(1, 1), Fresh().Select(t.ID.As("k;")).As("b")}, "u");
  EXPECT_FALSE(Fresh().Join(refused, refused.Int("k").EqCol(t.ID)).Find().ok());
  EXPECT_EQ(db.statements(), 0);
}

// A window numbers each partition in its own order, the last key deciding ties; a derived table
// of narrow numbered rows joins back to whole rows, each read with its group.
TEST_P(BuildingTest, RowNumbersOfADerivedTableJoinBackToWholeRows) {
  const TestItemDesc& t = items;
  db.Seed({"e", "f"}, 1);  // ids 5 and 6
  db.Raw("UPDATE t_test_item SET f_hits = 7 WHERE f_name IN ('a', 'f')");
  // Live rows: site 1 a (id 1, 7 hits), b (2, 0), e (5, 0), f (6, 7); site 2 c (3, 0).
  auto places = Fresh()
                    .Select(t.ID.As("k"), t.SiteID.As("g"),
                            RowNumber({t.SiteID}, {t.Hits.Desc(), t.ID.Desc()}).As("p"))
                    .As("w");
  auto read = Fresh()
                  .Join(places, places.Int("k").EqCol(t.ID))
                  .Select(t.ALL, places.Int("g"))
                  .Where(places.Int("p").Lte(3))
                  .Order(places.Int("g"), places.Int("p"));
  auto rows = read.FindKeyed();
  ASSERT_TRUE(rows.ok()) << rows.error().message();
  std::vector<std::pair<int64_t, std::string>> got;
  for (const auto& [group, row] : *rows) got.emplace_back(group, row.name);
  const std::vector<std::pair<int64_t, std::string>> want = {
      {1, "f"}, {1, "a"}, {1, "e"}, {2, "c"}};
  EXPECT_EQ(got, want);
  ASSERT_FALSE(rows->empty());
  EXPECT_EQ(rows->front().second.hits, 7);
  EXPECT_EQ(rows->front().second.site_id, 1);
  EXPECT_EQ(rows->front().second.id, 6);

  // Refused: a numbering without an order, a column name that is no identifier, a keyed read
  // of anything but the whole row and one key. None reaches the database.
  db.Reset();
  auto unordered = Fresh().Select(t.ID, RowNumber({t.SiteID}, {}).As("p")).Find();
  ASSERT_FALSE(unordered.ok());
  EXPECT_NE(unordered.error().message().find("row number without an order"), std::string::npos);
  EXPECT_FALSE(Fresh().Join(places, places.Int("k;").EqCol(t.ID)).Find().ok());
  EXPECT_FALSE(Fresh().Select(t.Name, t.ID).FindKeyed().ok());
  EXPECT_FALSE(Fresh().Select(t.ALL).FindKeyed().ok());
  EXPECT_EQ(db.statements(), 0);
}

TEST_P(BuildingTest, ScopesShapeTheStatementWhenItRuns) {
  const TestItemDesc& t = items;
  auto site2 = [&](TestItemDo d) { return d.Where(t.SiteID.Eq(2)); };
  auto d = Fresh().Scopes(site2).Or(t.Name.Eq("a"));
  // The scope's condition is added after the Or, when the statement runs; the leading OR then
  // trades places with it: site 2 OR a.
  EXPECT_EQ(Names(d.Find()), (std::vector<std::string>{"a", "c"}));
}

}  // namespace

LR_ENGINE_SUITE(BuildingTest);
LR_ENGINE_SUITE(LimitOffsetTest);

}  // namespace lr::query
