// Popularity records on every engine: inserts, the added-value update that falls back to an
// insert, the record read and the day-row sums.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "internal/data/sql_extra_repo.h"
#include "tests/unit/internal/biz/catalogue/catalogue_fixture.h"

namespace lr::cataloguetest {
namespace {

// Tests the popularity repository on each engine by seeding rows with chosen ids, times and delete
// marks, calling repo_, and reading back. GetExtra shows what callers see, while raw SQL counts
// also include soft-deleted rows. The rule running through the tests is that an item's record is
// found by its resource id among live rows: UpdateExtraAdd writes to such a record or inserts one,
// UpdateExtra changes all of them, and DeleteExtra marks them deleted.
class ExtraRepoTest : public CatalogueFixture {
 protected:
  void SetUp() override {
    CatalogueFixture::SetUp();
    // A skip or failure in the base SetUp does not end this function by itself.
    if (IsSkipped() || HasFatalFailure()) return;
    repo_ = data::NewExtraRepo(data_);
  }

  // Every counted and added column set to a value of its own.
  static model::Extra Full(int64_t res, int64_t module, int64_t base) {
    model::Extra e;
    e.res_id = res;
    e.module = module;
    const auto& table = model::Schema<model::Extra>::kTable;
    // A value is the base plus the column's index, so base 100 gives 107 at index 7, and a value
    // written to the wrong column shows up. Id and times stay 0 for the caller to set.
    for (size_t i = 3; i < table.columns.size(); ++i) {
      const std::string col = table.columns[i].name;
      if (col.rfind("f_pop_", 0) == 0) {
        model::SetValue(e, i, db::Value{base + static_cast<int64_t>(i)});
      }
    }
    return e;
  }

  std::shared_ptr<repo::ExtraRepo> repo_;
};

TEST_P(ExtraRepoTest, UpdateAddWritesTheThirteenAddedColumnsOnly) {
  // Three rows are seeded: the live record of item 5, a soft-deleted one of the same item, and a
  // record of item 6. Only the first may change.
  auto stored = Full(5, 4, 100);
  stored.id = 1;
  stored.created_at = 10;
  stored.updated_at = 10;
  Add(stored);
  auto removed = Full(5, 4, 100);
  removed.id = 2;
  removed.deleted_at = 3;
  Add(removed);
  auto other = Full(6, 1, 100);
  other.id = 3;
  Add(other);

  // Zeros in every added column (and other counts and module, which must not be written).
  model::Extra update = Full(5, 1, 900);
  const auto& table = model::Schema<model::Extra>::kTable;
  int added = 0;
  for (size_t i = 0; i < table.columns.size(); ++i) {
    const std::string col = table.columns[i].name;
    if (col == "f_pop_compensated" || col.rfind("f_pop_add_", 0) == 0) {
      model::SetValue(update, i, db::Value{int64_t{0}});
      ++added;
    }
  }
  // Guards the name matching above: if the columns were renamed, the loop could match nothing and
  // the test would prove little.
  ASSERT_EQ(added, 13);
  // The zeros must be written here, whereas UpdateExtra skips columns that are zero.
  ASSERT_FALSE(repo_->UpdateExtraAdd(Ctx(), update));

  auto after = Q().Extra.WithContext(Ctx()).Where(Q().Extra.ID.Eq(1)).First();
  ASSERT_TRUE(after.ok());
  for (size_t i = 0; i < table.columns.size(); ++i) {
    const std::string col = table.columns[i].name;
    if (col == "f_pop_compensated" || col.rfind("f_pop_add_", 0) == 0) {
      EXPECT_TRUE(model::IsZero(*after, i)) << col;
    } else if (col == "f_updated_at") {
      EXPECT_GT(after->updated_at, 10);
    } else {
      // The update carried module 1 and counts from 900 up, so a kept value shows that those
      // columns were left out of the write.
      EXPECT_EQ(model::GetValue(*after, i), model::GetValue(stored, i)) << col << " kept";
    }
  }
  // The live and the soft-deleted record make 2; a wrong insert would make 3.
  EXPECT_EQ(CountWhere("t_extra", "f_res_id = 5"), 2) << "no insert beside a live record";
  EXPECT_EQ(Int("SELECT f_pop_add_total FROM t_extra WHERE f_id = 2"), removed.pop_add_total);
  EXPECT_EQ(Int("SELECT f_pop_add_total FROM t_extra WHERE f_id = 3"), other.pop_add_total);
}

TEST_P(ExtraRepoTest, UpdateAddInsertsForAnItemWithoutRecord) {
  // A soft-deleted record does not count as the item's record, so the first update below has to
  // insert.
  auto gone = Full(8, 2, 1);
  gone.id = 500;  // clear of the numbers PostgreSQL's sequence hands out
  gone.deleted_at = 4;
  Add(gone);
  model::Extra row = Full(8, 2, 50);
  ASSERT_FALSE(repo_->UpdateExtraAdd(Ctx(), row));
  ASSERT_FALSE(repo_->UpdateExtraAdd(Ctx(), row)) << "the second write updates the first insert";
  EXPECT_EQ(CountWhere("t_extra", "f_res_id = 8 AND f_deleted_at = 0"), 1);
  auto got = repo_->GetExtra(Ctx(), 8);
  ASSERT_TRUE(got.ok()) << got.error().message();
  // The row passed in had no id, so this one was assigned on insert.
  EXPECT_NE(got->id, 0);
  EXPECT_EQ(got->module, 2);
  EXPECT_EQ(got->pop_total, row.pop_total) << "the row's counted values go in";
  EXPECT_EQ(got->pop_add_view, row.pop_add_view);
  EXPECT_GT(got->created_at, 0);
  // The second write stamps the update time, a second later when the clock turns between them.
  EXPECT_GE(got->updated_at, got->created_at);
}

TEST_P(ExtraRepoTest, AddWritesZerosAndStampsTimes) {
  model::Extra row;
  row.res_id = 9;
  row.module = 3;
  row.created_at = 1;  // replaced by now
  ASSERT_FALSE(repo_->AddExtra(Ctx(), row));
  auto got = repo_->GetExtra(Ctx(), 9);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(got->pop_compensated, 0);
  EXPECT_GT(got->created_at, 1);
  // Equal even if the clock turns during the call, so both times must come from one reading.
  EXPECT_EQ(got->created_at, got->updated_at);
}

TEST_P(ExtraRepoTest, ReadsDeletesAndPlainUpdates) {
  // The higher id goes in first, so reading in insertion order would return 20 and fail.
  auto second = Full(4, 1, 0);
  second.id = 20;
  Add(second);
  auto first = Full(4, 1, 0);
  first.id = 10;
  first.pop_view = 1;
  Add(first);

  auto got = repo_->GetExtra(Ctx(), 4);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(got->id, 10) << "lowest id first";

  // Only non-zero columns are written, into every live record of the item.
  model::Extra change;
  change.id = 99;  // not a key here
  change.res_id = 4;
  change.pop_view = 77;
  ASSERT_FALSE(repo_->UpdateExtra(Ctx(), change));
  EXPECT_EQ(CountWhere("t_extra", "f_res_id = 4 AND f_pop_view = 77"), 2);
  // change holds 0 for the likes, so the stored value must survive.
  EXPECT_EQ(Int("SELECT f_pop_like FROM t_extra WHERE f_id = 10"), first.pop_like);
  EXPECT_EQ(CountWhere("t_extra", "f_id = 99"), 0);

  // Both live records of the item are marked at once; leaving one would let the read below
  // succeed.
  ASSERT_FALSE(repo_->DeleteExtra(Ctx(), 4));
  auto none = repo_->GetExtra(Ctx(), 4);
  ASSERT_FALSE(none.ok());
  EXPECT_TRUE(query::IsRecordNotFound(none.error()));
  EXPECT_TRUE(Logged("record not found"));
  EXPECT_EQ(CountWhere("t_extra", "f_res_id = 4"), 2) << "soft-deleted";
}

TEST_P(ExtraRepoTest, PopSumsLiveDayRowsInTheHalfOpenRange) {
  // The values are powers of two, so a sum tells exactly which rows went into it. The module is no
  // filter: the row with module 4 counts too.
  struct Row {
    int64_t res, module, pop, created;
    uint64_t deleted;
  } rows[] = {
      {1, 1, 1, 100, 0},  {1, 4, 2, 150, 0},
      {1, 1, 4, 199, 0},  {1, 1, 8, 200, 0},  // the end is left out
      {1, 1, 16, 120, 7}, {2, 1, 32, 120, 0},
  };
  for (const auto& r : rows) {
    model::PopDay d;
    d.res_id = r.res;
    d.module = r.module;
    d.pop_day = r.pop;
    d.created_at = r.created;
    d.deleted_at = r.deleted;
    Add(d);
  }
  struct Case {
    int64_t res, start, end, want;
  } cases[] = {
      {1, 100, 200, 7}, {1, 101, 201, 14}, {1, 0, 100, 0}, {2, 0, 1000, 32}, {3, 0, 1000, 0},
  };
  // For item 1, [100, 200) gives 1 + 2 + 4 = 7 and [101, 201) gives 2 + 4 + 8 = 14; the 16 is
  // soft-deleted and never appears. An item without rows sums to 0 rather than failing.
  for (const auto& c : cases) {
    auto sum = repo_->GetPop(Ctx(), c.res, c.start, c.end);
    ASSERT_TRUE(sum.ok()) << sum.error().message();
    EXPECT_EQ(*sum, c.want) << c.res << " [" << c.start << ", " << c.end << ")";
  }
}

// Without this instantiation the TEST_P tests above would not run.
LR_ENGINE_SUITE(ExtraRepoTest);

}  // namespace
}  // namespace lr::cataloguetest
