// Paged reads with their totals (and the count they can spare) and batched reads keyed by the
// primary key. The statement counter is the driver's statement log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/data/query/query.h"
#include "tests/unit/internal/data/query/test_db.h"

namespace lr::query {
namespace {

using testing::TestDb;

void SeedN(TestDb& db, int n, int deleted = 0) {
  std::vector<std::string> names;
  for (int i = 0; i < n + deleted; ++i) names.push_back("n" + std::to_string(i));
  db.Seed(names);
  if (deleted > 0) {
    db.Raw("UPDATE t_test_item SET f_deleted_at = 5 WHERE f_id > " + std::to_string(n));
  }
}

class FindByPageTest : public testing::EngineCase {};

TEST_P(FindByPageTest, TotalsAndTheCountShortcut) {
  struct Case {
    int rows;
    int64_t offset, limit;
    size_t want_rows;
    int64_t want_total;
    int64_t want_statements;
  };
  const Case cases[] = {
      {23, 20, 10, 3, 23, 1},   // last page, neither empty nor full: no count
      {20, 10, 10, 10, 20, 2},  // full page: counted
      {23, 30, 10, 0, 23, 2},   // past the end: counted
      {0, 0, 10, 0, 0, 2},      // nothing at all
      {5, 0, 0, 5, 5, 2},       // limit 0: every row, counted
      {5, 0, -5, 5, 5, 2},      // a negative limit is no limit
      {3, -5, 10, 3, 3, 1},     // a negative offset starts at the first row
      {12, 4, -1, 8, 12, 2},    // an offset without limit reads the rest
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.rows << " rows, offset " << c.offset << ", limit " << c.limit);
    TestDb db;
    SeedN(db, c.rows, 2);  // two soft-deleted rows never show, nor are counted
    auto items = db.Items();
    Page<model::TestItem> page =
        items.WithContext(Ctx::Background()).Order(items.ID).FindByPage(c.offset, c.limit);
    ASSERT_FALSE(page.error) << page.error.message();
    EXPECT_EQ(page.result.size(), c.want_rows);
    EXPECT_EQ(page.count, c.want_total);
    EXPECT_EQ(db.statements(), c.want_statements);
  }
}

TEST_P(FindByPageTest, FailuresAndFilters) {
  TestDb db;
  SeedN(db, 6);
  auto items = db.Items();
  auto evens = items.WithContext(Ctx::Background()).Where(items.ID.In({2, 4, 6}));
  Page<model::TestItem> page = evens.FindByPage(0, 2);
  ASSERT_FALSE(page.error);
  EXPECT_EQ(page.result.size(), 2u);
  EXPECT_EQ(page.count, 3);

  db.Reset();
  auto [bad, found] = items.GetFieldByName("f_nope");
  ASSERT_FALSE(found);
  Page<model::TestItem> refused = evens.Order(bad).FindByPage(0, 2);
  ASSERT_TRUE(refused.error);
  EXPECT_EQ(refused.count, 0);
  EXPECT_TRUE(refused.result.empty());
  EXPECT_EQ(db.statements(), 0);
}

// Rows handed over as they are read: the same totals, and rows read from the first to the last
// are all of them, so no count follows.
TEST_P(FindByPageTest, RowsHandedOverCountOnlyWhenTheyCannotTell) {
  struct Case {
    int rows;
    int64_t offset, limit;
    int64_t want_rows, want_total, want_statements;
  };
  const Case cases[] = {
      {5, 0, 0, 5, 5, 1},      // every row from the first: they are the total
      {0, 0, 0, 0, 0, 1},      // nothing at all, from the first
      {5, -3, -1, 5, 5, 1},    // no offset, no limit
      {12, 4, 0, 8, 12, 2},    // the rest after an offset: counted
      {23, 20, 10, 3, 23, 1},  // last page, neither empty nor full
      {20, 10, 10, 10, 20, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.rows << " rows, offset " << c.offset << ", limit " << c.limit);
    TestDb db;
    SeedN(db, c.rows, 2);
    auto items = db.Items();
    int64_t handed = 0;
    auto total = items.WithContext(Ctx::Background())
                     .Order(items.ID)
                     .FindByPageEach(c.offset, c.limit, [&](model::TestItem&&) {
                       ++handed;
                       return Error();
                     });
    ASSERT_TRUE(total.ok()) << total.error().message();
    EXPECT_EQ(handed, c.want_rows);
    EXPECT_EQ(*total, c.want_total);
    EXPECT_EQ(db.statements(), c.want_statements);
  }
}

class FindInBatchTest : public testing::EngineCase {};

TEST_P(FindInBatchTest, BatchesFollowTheKeyNotAnOffset) {
  struct Case {
    int rows;
    int64_t limit;  // 0: none
    int fail_at;    // batch whose function fails; 0: none
    std::vector<size_t> want_batches;
    size_t want_results;
    int64_t want_reads;
  };
  const Case cases[] = {
      {25, 0, 0, {10, 10, 5}, 25, 3},
      {20, 0, 0, {10, 10}, 20, 3},  // a third read finds nothing and ends it
      {25, 0, 2, {10, 10}, 20, 2},  // the failing batch still joins the results
      {0, 0, 0, {}, 0, 1},
      {40, 15, 0, {10, 5}, 15, 2},  // a limit caps the total
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.rows << " rows, limit " << c.limit << ", fail at " << c.fail_at);
    TestDb db;
    SeedN(db, c.rows, 3);
    auto items = db.Items();
    auto d = items.WithContext(Ctx::Background()).Order(items.Name.Desc());
    if (c.limit > 0) d = d.Limit(c.limit);
    std::vector<size_t> batches;
    std::vector<int64_t> keys;
    BatchResult<model::TestItem> out =
        d.FindInBatch(10, [&](const std::vector<model::TestItem>& rows, int batch) -> Error {
          batches.push_back(rows.size());
          EXPECT_EQ(batch, static_cast<int>(batches.size()));
          for (const auto& r : rows) keys.push_back(r.id);
          if (batch == c.fail_at) return Error::Plain("stop here");
          return Error();
        });
    EXPECT_EQ(batches, c.want_batches);
    EXPECT_EQ(out.results.size(), c.want_results);
    EXPECT_EQ(static_cast<bool>(out.error), c.fail_at > 0);
    EXPECT_EQ(db.statements(), c.want_reads);
    // Every row once, in key order: the batches are keyed by the primary key.
    for (size_t i = 1; i < keys.size(); ++i) EXPECT_LT(keys[i - 1], keys[i]);
    for (const auto& line : db.sql()) EXPECT_EQ(line.find("OFFSET"), std::string::npos) << line;
  }
}

}  // namespace

LR_ENGINE_SUITE(FindByPageTest);
LR_ENGINE_SUITE(FindInBatchTest);

}  // namespace lr::query
