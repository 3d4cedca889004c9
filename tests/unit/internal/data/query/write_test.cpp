// Writing operations: inserts with defaults, stamps and database-assigned keys, batches,
// insert-or-update, whole-row and column updates, counters, deletes and the refusals.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "internal/data/query/query.h"
#include "internal/model/admin_login_record.h"
#include "internal/model/template.h"
#include "internal/model/token.h"
#include "internal/model/video.h"
#include "tests/unit/internal/data/query/test_db.h"

namespace lr::query {
namespace {

using testing::TestDb;

// The driver's own words for a unique violation reach the caller.
std::string UniqueViolationText(db::Dialect d) {
  switch (d) {
    case db::Dialect::kSqlite:
      return "UNIQUE constraint failed";
    case db::Dialect::kPostgres:
      return "duplicate key value violates unique constraint";
    case db::Dialect::kMySQL:
      return "Duplicate entry";
  }
  return "";
}

// MySQL has no RETURNING: keys of rows that may be skipped stay unknown there
// (EngineDifferencesTest shows it).
bool HasReturning(db::Dialect d) {
  return d != db::Dialect::kMySQL;
}

class WriteTest : public testing::EngineCase {
 protected:
  TestItemDo Fresh() { return items.WithContext(Ctx::Background()); }
  model::TestItem Item(std::string name) {
    model::TestItem it;
    it.name = std::move(name);
    return it;
  }
  int64_t Rows() { return db.Int("SELECT COUNT(*) FROM t_test_item"); }

  TestDb db;
  TestItemDesc items = db.Items();
};

TEST_P(WriteTest, CreateFillsDefaultsStampsAndKeys) {
  std::vector<model::TestItem> rows = {Item("a"), Item("b"), Item("c")};
  rows[1].status = 3;
  rows[1].note = "own";
  rows[2].created_at = 1000;
  const int64_t before = static_cast<int64_t>(std::time(nullptr));
  ASSERT_FALSE(Fresh().Create(rows));
  EXPECT_EQ(db.statements(), 1);  // one statement for the whole list
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].id, static_cast<int64_t>(i) + 1);
  EXPECT_EQ(rows[0].status, 1);
  EXPECT_EQ(rows[0].note, "none");
  EXPECT_EQ(rows[1].status, 3);
  EXPECT_EQ(rows[1].note, "own");
  EXPECT_GE(rows[0].created_at, before);
  EXPECT_GE(rows[0].updated_at, before);
  EXPECT_EQ(rows[2].created_at, 1000);
  // What the rows hold is what was stored.
  auto stored = Fresh().Order(items.ID).Find();
  ASSERT_TRUE(stored.ok());
  ASSERT_EQ(stored->size(), 3u);
  EXPECT_EQ((*stored)[0].status, 1);
  EXPECT_EQ((*stored)[0].note, "none");
  EXPECT_EQ((*stored)[2].created_at, 1000);
  EXPECT_EQ((*stored)[0].created_at, rows[0].created_at);

  // Keys given and keys left to the database in one list.
  std::vector<model::TestItem> mixed = {Item("d"), Item("e"), Item("f")};
  mixed[1].id = 500;
  {
    Error me = Fresh().Create(mixed);
    ASSERT_FALSE(me) << me.message();
  }
  // SQLite numbers after the highest key; MySQL's counter goes on from its own value within
  // the statement; PostgreSQL's sequence is moved past the given key before the insert.
  const int64_t first = db.dialect() == db::Dialect::kPostgres ? 501 : 4;
  const int64_t after = db.dialect() == db::Dialect::kSqlite     ? 501
                        : db.dialect() == db::Dialect::kPostgres ? 502
                                                                 : 5;
  EXPECT_EQ(mixed[0].id, first);
  EXPECT_EQ(mixed[1].id, 500);
  EXPECT_EQ(mixed[2].id, after);
  EXPECT_EQ(*Fresh().Where(items.ID.In({first, 500, after})).Count(), 3);

  db.Reset();
  EXPECT_FALSE(Fresh().Create(std::span<model::TestItem>()));
  EXPECT_FALSE(Fresh().Save(std::span<model::TestItem>()));
  EXPECT_EQ(db.statements(), 0);
}

// Rows that give their own keys never leave a key the database hands out later taken: the
// next database-numbered row gets a key past them, however they were written.
TEST_P(WriteTest, KeysGivenByRowsAreNeverHandedOutAgain) {
  struct Case {
    const char* name;
    std::function<Error(TestItemDo, std::vector<model::TestItem>&)> write;
  };
  const Case cases[] = {
      {"create", [](TestItemDo d, std::vector<model::TestItem>& rows) { return d.Create(rows); }},
      {"create in batches",
       [](TestItemDo d, std::vector<model::TestItem>& rows) { return d.CreateInBatches(rows, 1); }},
      {"save", [](TestItemDo d, std::vector<model::TestItem>& rows) { return d.Save(rows); }},
  };
  int64_t base = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string tag = std::to_string(base);  // names are unique
    std::vector<model::TestItem> given = {Item(tag + "g1"), Item(tag + "g2"), Item(tag + "g3")};
    for (int64_t i = 0; i < 3; ++i) given[i].id = base + i + 1;
    Error written = c.write(Fresh(), given);
    ASSERT_FALSE(written) << written.message();
    std::vector<model::TestItem> numbered = {Item(tag + "n1"), Item(tag + "n2")};
    Error next = Fresh().Create(numbered);
    ASSERT_FALSE(next) << next.message();
    EXPECT_GT(numbered[0].id, base + 3);
    EXPECT_GT(numbered[1].id, numbered[0].id);
    EXPECT_EQ(*Fresh().Count(), static_cast<int64_t>(Rows()));
    base = numbered[1].id;
  }
  EXPECT_EQ(Rows(), 15);
}

TEST_P(WriteTest, DeclaredDefaultsOfRealTables) {
  auto q = db.Q();
  model::Template tpl;
  tpl.name = "home";
  ASSERT_FALSE(q.Template.WithContext(Ctx::Background()).Create(&tpl));
  EXPECT_EQ(tpl.status, 1);
  auto back = q.Template.WithContext(Ctx::Background()).Where(q.Template.ID.Eq(tpl.id)).First();
  ASSERT_TRUE(back.ok()) << back.error().message();
  EXPECT_EQ(back->type, 1);
  EXPECT_EQ(back->publish_status, 1);
  EXPECT_EQ(back->status, 1);
  EXPECT_GT(back->created_at, 0);

  // The video's update time is an ordinary column: 0 stays 0.
  model::Video v;
  v.name = "film";
  ASSERT_FALSE(q.Video.WithContext(Ctx::Background()).Create(&v));
  EXPECT_EQ(db.Int("SELECT f_updated_at FROM t_video"), 0);
  EXPECT_GT(db.Int("SELECT f_created_at FROM t_video"), 0);

  // A text key is written as given.
  model::Token tok;
  tok.token = "abc";
  tok.admin_id = 7;
  ASSERT_FALSE(q.Token.WithContext(Ctx::Background()).Create(&tok));
  auto t = q.Token.WithContext(Ctx::Background()).Where(q.Token.Token.Eq("abc")).First();
  ASSERT_TRUE(t.ok()) << t.error().message();
  EXPECT_EQ(t->admin_id, 7);
}

TEST_P(WriteTest, AFailingInsertStoresNoneOfItsRows) {
  std::vector<model::TestItem> rows = {Item("a"), Item("b"), Item("a")};
  Error e = Fresh().Create(rows);
  ASSERT_TRUE(e);
  EXPECT_EQ(e.category(), ErrCategory::kUniqueViolation);
  EXPECT_NE(e.message().find(UniqueViolationText(db.dialect())), std::string::npos) << e.message();
  EXPECT_EQ(Rows(), 0);
}

TEST_P(WriteTest, CreateInBatchesIsAllOrNothing) {
  std::vector<model::TestItem> rows;
  for (int i = 0; i < 250; ++i) rows.push_back(Item("n" + std::to_string(i)));
  ASSERT_FALSE(Fresh().CreateInBatches(rows, 100));
  EXPECT_EQ(db.statements(), 3);  // 100, 100 and 50 rows
  EXPECT_EQ(Rows(), 250);
  EXPECT_EQ(rows[249].id, 250);

  db.Raw("DELETE FROM t_test_item");
  std::vector<model::TestItem> failing;
  for (int i = 0; i < 250; ++i) failing.push_back(Item("m" + std::to_string(i)));
  failing[240].name = "m3";  // the third batch meets a duplicate
  Error e = Fresh().CreateInBatches(failing, 100);
  ASSERT_TRUE(e);
  EXPECT_EQ(e.category(), ErrCategory::kUniqueViolation);
  EXPECT_EQ(Rows(), 0);

  db.Reset();
  EXPECT_FALSE(Fresh().CreateInBatches(std::span<model::TestItem>(), 100));
  std::vector<model::TestItem> one = {Item("z")};
  Error zero = Fresh().CreateInBatches(one, 0);
  ASSERT_TRUE(zero);
  EXPECT_EQ(zero.message(), "empty slice found");
  EXPECT_EQ(db.statements(), 0);
  EXPECT_EQ(Rows(), 0);
}

TEST_P(WriteTest, SaveRewritesAllButKeyAndCreationTime) {
  model::TestItem it = Item("a");
  it.hits = 5;
  it.note = "first";
  ASSERT_FALSE(Fresh().Create(&it));
  db.Raw("UPDATE t_test_item SET f_created_at = 111, f_updated_at = 111, f_deleted_at = 99");

  model::TestItem again;
  again.id = it.id;
  again.name = "a2";
  again.hits = 0;  // zeros are written too
  again.created_at = 5;
  ASSERT_FALSE(Fresh().Save(&again));
  auto back = Fresh().Where(items.ID.Eq(it.id)).First();  // live again: deleted_at was 0
  ASSERT_TRUE(back.ok()) << back.error().message();
  EXPECT_EQ(back->name, "a2");
  EXPECT_EQ(back->hits, 0);
  EXPECT_EQ(back->note, "none");  // a zero field with a default takes the default
  EXPECT_EQ(back->status, 1);
  EXPECT_EQ(back->created_at, 111);  // the stored creation stamp stays
  EXPECT_GT(back->updated_at, 111);
  EXPECT_EQ(back->deleted_at, 0u);

  model::TestItem fresh_row = Item("b");
  ASSERT_FALSE(Fresh().Save(&fresh_row));  // no key: an insert
  EXPECT_NE(fresh_row.id, 0);
  EXPECT_EQ(Rows(), 2);
}

TEST_P(WriteTest, WholeRowUpdatesWriteOnlyNonZeroFields) {
  model::TestItem it = Item("a");
  it.hits = 5;
  it.status = 4;
  ASSERT_FALSE(Fresh().Create(&it));
  db.Raw("UPDATE t_test_item SET f_updated_at = 1");

  model::TestItem change;
  change.id = it.id;
  change.note = "changed";  // status 0 and empty name are not written
  WriteResult res = Fresh().Updates(&change);
  ASSERT_FALSE(res.error) << res.error.message();
  EXPECT_EQ(res.rows_affected, 1);
  auto back = Fresh().Where(items.ID.Eq(it.id)).First();
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back->name, "a");
  EXPECT_EQ(back->status, 4);
  EXPECT_EQ(back->hits, 5);
  EXPECT_EQ(back->note, "changed");
  EXPECT_GT(back->updated_at, 1);
  EXPECT_EQ(back->updated_at, change.updated_at);

  // After Select the selected column is written even when zero; Omit leaves a set field alone.
  model::TestItem zero;
  zero.id = it.id;
  zero.hits = 0;
  zero.note = "omitted";
  ASSERT_FALSE(Fresh().Select(items.Hits).Updates(&zero).error);
  ASSERT_FALSE(Fresh().Omit(items.Note).Updates(&zero).error);
  back = Fresh().Where(items.ID.Eq(it.id)).First();
  EXPECT_EQ(back->hits, 0);
  EXPECT_EQ(back->note, "changed");
  EXPECT_EQ(back->status, 4);
}

TEST_P(WriteTest, ColumnUpdatesWriteZerosAndTheStampAsTold) {
  model::TestItem it = Item("a");
  it.status = 4;
  ASSERT_FALSE(Fresh().Create(&it));
  auto by_id = [&] { return Fresh().Where(items.ID.Eq(it.id)); };
  auto stamp = [&] { return db.Int("SELECT f_updated_at FROM t_test_item"); };

  db.Raw("UPDATE t_test_item SET f_updated_at = 1");
  ASSERT_FALSE(by_id().Updates(std::map<std::string, db::Value>{{"f_status", int64_t{0}}}).error);
  EXPECT_EQ(db.Int("SELECT f_status FROM t_test_item"), 0);
  EXPECT_GT(stamp(), 1);

  db.Raw("UPDATE t_test_item SET f_updated_at = 1");
  ASSERT_FALSE(by_id().UpdateColumn(items.Status, 7).error);
  EXPECT_EQ(db.Int("SELECT f_status FROM t_test_item"), 7);
  EXPECT_EQ(stamp(), 1);
  ASSERT_FALSE(by_id().Update(items.Status, 8).error);
  EXPECT_EQ(db.Int("SELECT f_status FROM t_test_item"), 8);
  EXPECT_GT(stamp(), 1);

  // A field name works as a map key; a name that is no column is refused unsent.
  ASSERT_FALSE(by_id().Updates(std::map<std::string, db::Value>{{"Hits", int64_t{3}}}).error);
  EXPECT_EQ(db.Int("SELECT f_hits FROM t_test_item"), 3);
  db.Reset();
  WriteResult bad =
      by_id().Updates(std::map<std::string, db::Value>{{"f_hits = 0 --", int64_t{1}}});
  ASSERT_TRUE(bad.error);
  EXPECT_EQ(db.statements(), 0);

  // A sub-query as the value.
  ASSERT_FALSE(by_id().Update(items.Hits, Fresh().Select(items.Status.Max())).error);
  EXPECT_EQ(db.Int("SELECT f_hits FROM t_test_item"), 8);
}

TEST_P(WriteTest, UpdatesAndDeletesNeedAConditionOfTheirOwn) {
  db.Seed({"a", "b"});
  struct Case {
    const char* what;
    std::function<WriteResult()> run;
  };
  const std::vector<Case> cases = {
      {"Delete", [&] { return Fresh().Delete(); }},
      {"Update", [&] { return Fresh().Update(items.Hits, 1); }},
      {"UpdateColumn", [&] { return Fresh().UpdateColumn(items.Hits, 1); }},
      {"UpdateSimple", [&] { return Fresh().UpdateSimple(items.Hits.Add(1)); }},
      {"Updates with a map",
       [&] {
         return Fresh().Updates(std::map<std::string, db::Value>{{"f_hits", int64_t{1}}});
       }},
      {"Updates with a keyless row",
       [&] {
         model::TestItem r;
         r.hits = 1;
         return Fresh().Updates(&r);
       }},
      {"unscoped Delete", [&] { return Fresh().Unscoped().Delete(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    db.Reset();
    WriteResult r = c.run();
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error.message(), "WHERE conditions required");
    EXPECT_EQ(r.rows_affected, 0);
    EXPECT_EQ(db.statements(), 0);
  }
  EXPECT_EQ(db.Int("SELECT SUM(f_hits) FROM t_test_item"), 0);
  EXPECT_EQ(Rows(), 2);
  db.Reset();
  EXPECT_EQ(Fresh().UpdateSimple().rows_affected, 0);  // no assignment: nothing to send
  EXPECT_EQ(db.statements(), 0);
}

TEST_P(WriteTest, SoftDeleteStampsHardDeleteRemoves) {
  db.Seed({"a", "b"});
  auto a = [&] { return Fresh().Where(items.Name.Eq("a")); };
  WriteResult first = a().Delete();
  ASSERT_FALSE(first.error) << first.error.message();
  EXPECT_EQ(first.rows_affected, 1);
  EXPECT_GT(db.Int("SELECT f_deleted_at FROM t_test_item WHERE f_name = 'a'"), 0);
  EXPECT_EQ(a().Delete().rows_affected, 0);  // already deleted
  EXPECT_EQ(a().Update(items.Hits, 3).rows_affected, 0);
  EXPECT_EQ(Rows(), 2);
  // A new live row may take the deleted row's unique name.
  model::TestItem again = Item("a");
  EXPECT_FALSE(Fresh().Create(&again));

  WriteResult gone = Fresh().Unscoped().Where(items.Name.Eq("a")).Delete();
  ASSERT_FALSE(gone.error);
  EXPECT_EQ(gone.rows_affected, 2);  // the soft-deleted one as well
  EXPECT_EQ(Rows(), 1);

  // A table without the deletion column loses its rows for good.
  auto q = db.Q();
  model::AdminLoginRecord rec;
  rec.admin_id = 1;
  rec.username = "x";
  ASSERT_FALSE(q.AdminLoginRecord.WithContext(Ctx::Background()).Create(&rec));
  auto recs = q.AdminLoginRecord.WithContext(Ctx::Background());
  EXPECT_EQ(recs.Where(q.AdminLoginRecord.ID.Eq(rec.id)).Delete().rows_affected, 1);
  EXPECT_EQ(db.Int("SELECT COUNT(*) FROM t_admin_login_record"), 0);
}

TEST_P(WriteTest, ConcurrentCounterRaisesAddUp) {
  db.Seed({"a"});
  constexpr int kThreads = 8, kEach = 25;
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      for (int j = 0; j < kEach; ++j) {
        // A new root per operation, as repositories do.
        auto t = db.Items();
        WriteResult r = t.WithContext(Ctx::Background())
                            .Where(t.Name.Eq("a"))
                            .UpdateSimple(t.Hits.Add(1), t.Status.Value(2));
        if (r.error || r.rows_affected != 1) ++failures;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(db.Int("SELECT f_hits FROM t_test_item"), kThreads * kEach);
}

TEST_P(WriteTest, ConflictClauses) {
  model::TestItem a = Item("a");
  ASSERT_FALSE(Fresh().Create(&a));
  model::TestItem dup = Item("a");
  dup.hits = 9;
  auto skip = Fresh().Clauses(Conflict({items.DeletedAt, items.Name}).DoNothing());
  ASSERT_FALSE(skip.Create(&dup));
  EXPECT_EQ(Rows(), 1);
  EXPECT_EQ(db.Int("SELECT f_hits FROM t_test_item"), 0);

  model::TestItem over = Item("a2");
  over.id = a.id;
  over.hits = 4;
  ASSERT_FALSE(Fresh().Clauses(Conflict({items.ID}).UpdateAll()).Create(&over));
  EXPECT_EQ(db.Int("SELECT f_hits FROM t_test_item"), 4);
  ASSERT_FALSE(Fresh().Clauses(Conflict({items.ID}).Set({items.Hits.Value(6)})).Create(&over));
  EXPECT_EQ(db.Int("SELECT f_hits FROM t_test_item"), 6);
  EXPECT_EQ(Rows(), 1);

  // Keys of rows skipped on conflict are unknown and left alone; the others get theirs.
  std::vector<model::TestItem> some = {Item("a2"), Item("b")};
  ASSERT_FALSE(skip.Create(some));
  EXPECT_EQ(Rows(), 2);
  EXPECT_EQ(some[0].id, 0);
  EXPECT_EQ(some[1].id, 0);
  std::vector<model::TestItem> fresh_rows = {Item("c"), Item("d")};
  ASSERT_FALSE(skip.Create(fresh_rows));
  if (HasReturning(db.dialect())) {
    EXPECT_EQ(*Fresh().Where(items.ID.Eq(fresh_rows[1].id), items.Name.Eq("d")).Count(), 1);
  } else {
    EXPECT_EQ(fresh_rows[1].id, 0);
  }
}

}  // namespace

LR_ENGINE_SUITE(WriteTest);

}  // namespace lr::query
