// Reading operations: single rows and their order, lists, counts, plucks, aggregates, scans and
// the find-or-make reads.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "internal/data/query/query.h"
#include "tests/unit/internal/data/query/test_db.h"

namespace lr::query {
namespace {

using testing::TestDb;

class ReadTest : public testing::EngineCase {
 protected:
  void SetUp() override {
    EngineCase::SetUp();
    if (IsSkipped()) return;
    // The table is new, so the keys rise in the order a, b, c, d; the expectations on first and
    // last rows rest on that.
    db.Seed({"a", "b", "c", "d"});
    // Positions: a 5, b 9, c 9, d 1; d is soft-deleted.
    db.Raw(
        "UPDATE t_test_item SET f_hits = CASE f_name WHEN 'a' THEN 5 WHEN 'b' THEN 9 "
        "WHEN 'c' THEN 9 ELSE 1 END");
    // The deleted row holds the greatest key, so a read that lost the soft-delete filter would
    // return d from Last and count four rows.
    db.Raw("UPDATE t_test_item SET f_deleted_at = 7 WHERE f_name = 'd'");
  }
  TestItemDo Fresh() { return items.WithContext(Ctx::Background()); }

  TestDb db;
  // Built from db, so it must stay declared after it.
  TestItemDesc items = db.Items();
};

TEST_P(ReadTest, SingleRowReadsAndTheirOrder) {
  const TestItemDesc& t = items;
  struct Case {
    const char* what;
    Result<model::TestItem> got;
    std::string want;
  };
  // The reads run while this array is built; the loop only checks them. With b and c tied at 9
  // hits, First settles the tie by the smaller key, b, and Last by the greater, c. Last does not
  // reverse the given order, or it would return a with its 5 hits.
  const Case cases[] = {
      {"First: smallest key", Fresh().First(), "a"},
      {"Last: greatest live key", Fresh().Last(), "c"},
      {"highest position, smallest key among equals", Fresh().Order(t.Hits.Desc()).First(), "b"},
      {"Last after an order: the order, then the key descending",
       Fresh().Order(t.Hits.Desc()).Last(), "c"},
      {"offset still applies", Fresh().Offset(1).First(), "b"},
      {"Take with an order", Fresh().Order(t.Name.Desc()).Take(), "c"},
      {"unscoped finds the deleted row", Fresh().Unscoped().Last(), "d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.got.ok()) << c.got.error().message();
    EXPECT_EQ(c.got->name, c.want);
  }
}

TEST_P(ReadTest, NoMatchIsNotFoundOnlyForSingleRowReads) {
  const TestItemDesc& t = items;
  // The row d exists but is soft-deleted, so finding nothing here also proves the filter. The same
  // query object serves six reads, and each must leave its conditions as they were.
  auto none = Fresh().Where(t.Name.Eq("d"));
  db.Reset();
  for (const auto& r : {none.First(), none.Take(), none.Last()}) {
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(IsRecordNotFound(r.error()));
    EXPECT_EQ(r.error().message(), "record not found");
  }
  auto list = none.Find();
  ASSERT_TRUE(list.ok());
  EXPECT_TRUE(list->empty());
  auto n = none.Count();
  ASSERT_TRUE(n.ok());
  EXPECT_EQ(*n, 0);
  // Starts filled to show that Pluck empties the list even when no row matches.
  std::vector<std::string> names{"kept"};
  EXPECT_FALSE(none.Pluck(t.Name, &names));
  EXPECT_TRUE(names.empty());
  // Three single-row reads, then Find, Count and Pluck, one statement each.
  EXPECT_EQ(db.statements(), 6);
}

TEST_P(ReadTest, SelectionLeavesOtherFieldsZero) {
  const TestItemDesc& t = items;
  // In the table b has 9 hits and a nonzero key, so the zeros below mean the columns were not
  // read.
  auto r = Fresh().Select(t.Name).Where(t.Name.Eq("b")).First();
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_EQ(r->name, "b");
  EXPECT_EQ(r->hits, 0);
  EXPECT_EQ(r->id, 0);
  auto omitted = Fresh().Omit(t.Hits).Where(t.Name.Eq("b")).First();
  ASSERT_TRUE(omitted.ok());
  EXPECT_EQ(omitted->hits, 0);
  EXPECT_NE(omitted->id, 0);
}

TEST_P(ReadTest, CountIgnoresOrderAndPluckReadsOneColumn) {
  const TestItemDesc& t = items;
  EXPECT_EQ(*Fresh().Count(), 3);
  // PostgreSQL refuses a plain COUNT ordered by an ungrouped column, so the order has to be
  // dropped.
  EXPECT_EQ(*Fresh().Order(t.Hits.Desc()).Count(), 3);
  std::vector<std::string> names;
  ASSERT_FALSE(Fresh().Order(t.Name.Desc()).Pluck(t.Name, &names));
  EXPECT_EQ(names, (std::vector<std::string>{"c", "b", "a"}));
}

TEST_P(ReadTest, RowReadsAggregatesAsNullableValues) {
  const TestItemDesc& t = items;
  std::optional<int64_t> max;
  ASSERT_FALSE(Fresh().Select(t.Hits.Max()).Row().Scan(&max));
  EXPECT_EQ(max, 9);
  // SUM over no rows yields one row holding NULL. Starting from 42 shows that the NULL was written
  // over the old value.
  std::optional<int64_t> sum = 42;
  ASSERT_FALSE(Fresh().Select(t.Hits.Sum()).Where(t.Name.Eq("nobody")).Row().Scan(&sum));
  EXPECT_EQ(sum, std::nullopt);
  std::optional<int64_t> scanned = 42;
  ASSERT_FALSE(Fresh().Select(t.Hits.Sum()).Where(t.SiteID.Eq(1)).Scan(&scanned));
  // 5 + 9 + 9 from a, b and c; the 1 of the deleted d is left out.
  EXPECT_EQ(scanned, 23);
}

TEST_P(ReadTest, ScanFillsRowsRecordsAndValues) {
  const TestItemDesc& t = items;
  std::vector<model::TestItem> rows;
  ASSERT_FALSE(Fresh().Order(t.ID).Scan(&rows));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].name, "c");
  model::TestItem one;
  ASSERT_FALSE(Fresh().Where(t.Name.Eq("b")).Scan(&one));
  EXPECT_EQ(one.hits, 9);
  // A value takes the last row's column; no row leaves everything as it was.
  std::string last = "untouched";
  ASSERT_FALSE(Fresh().Select(t.Name).Order(t.Name).Scan(&last));
  EXPECT_EQ(last, "c");
  model::TestItem kept;
  kept.name = "kept";
  ASSERT_FALSE(Fresh().Where(t.Name.Eq("nobody")).Scan(&kept));
  EXPECT_EQ(kept.name, "kept");
}

class ContextTest : public testing::EngineCase {};

TEST_P(ContextTest, AnExpiredContextSendsNothing) {
  TestDb db;
  auto items = db.Items();
  // The deadline is already one second past when the query is made.
  Ctx expired = Ctx::Background().WithDeadline(Ctx::Clock::now() - std::chrono::seconds(1));
  auto r = items.WithContext(expired).Find();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(db.statements(), 0);
  // The descriptor's own query object keeps the empty context.
  EXPECT_TRUE(items.WithContext(Ctx::Background()).Find().ok());
}

}  // namespace

LR_ENGINE_SUITE(ReadTest);
LR_ENGINE_SUITE(ContextTest);

}  // namespace lr::query
