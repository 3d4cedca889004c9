// The backups repository over a real main database of each engine and a real SQLite catalogue.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "internal/data/seeds.h"
#include "internal/data/sql_backups_repo.h"
#include "internal/model/table_list.h"
#include "tests/unit/support/test_engines.h"

namespace lr::data {
namespace {

// Runs the backups repository against two live databases: a main database on the engine under
// test, and a SQLite catalogue that is the same kind on every engine. SetUp migrates the main
// tables, prepares the catalogue and builds the repository over both handles, in that order. The
// tests then write through the repository or by raw SQL on the main handle, and read the result
// back. Backup rows and table back times are exercised on all engines, while dump and restore must
// work on SQLite and fail elsewhere.
int64_t UnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Binary mode keeps line ends as written, since the dump test searches for exact text ending in a
// newline. A file that cannot be opened gives an empty string, so the search fails instead of the
// read.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class BackupsRepoTest : public lr::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // checked before the engine is used.
    if (IsSkipped() || HasFatalFailure()) return;
    main_ = engine().Open();
    // An Error converts to true when something went wrong, so ASSERT_FALSE means success
    // throughout these tests.
    ASSERT_FALSE(MigrateTables(*main_, model::TableList()));
    db::Options back;
    back.dialect = db::Dialect::kSqlite;
    back.db_name = engine().File("back.db");
    back_ = db::Handle::Open(back, nullptr);
    ASSERT_FALSE(BackDBInit(*back_));
    MemoryCache::Options c;
    c.sweep_interval = MemoryCache::Duration::zero();
    repo_ = NewBackupsRepo(std::make_shared<Data>(main_, back_, std::make_shared<MemoryCache>(c)));
  }
  // ASSERT_TRUE leaves only this helper, so a test carries on after a failed statement and shows
  // it in its later checks.
  void Main(const std::string& sql) {
    auto r = main_->Exec(Ctx(), sql, {});
    ASSERT_TRUE(r.ok()) << sql << ": " << r.error().message();
  }
  // Reads the first column of the first row, so the query must return a row and an integer, as
  // COUNT(*) does. A failed query gives -1, which no count can equal.
  int64_t MainInt(const std::string& sql) {
    auto rs = main_->Query(Ctx(), sql, {});
    EXPECT_TRUE(rs.ok()) << sql << ": " << rs.error().message();
    return rs.ok() ? std::get<int64_t>(rs->rows[0][0]) : -1;
  }
  // restore_time is left unset, which the update test relies on to read 0 from an untouched row.
  // The path is text only; no file is made for it.
  model::BackInfo Backup(int64_t id, const std::string& name, int64_t created_at) {
    model::BackInfo row;
    row.id = id;
    row.name = name;
    row.table_names = "[\"t_tag\"]";
    row.table_num = 1;
    row.data_size = 3;
    row.bac_k_file_path = "./share/sql/" + name + ".sql";
    row.created_at = created_at;
    return row;
  }
  // Keeps the order of the rows, so comparing ids checks the sorting as well as the content.
  std::vector<int64_t> Ids(const std::vector<model::BackInfo>& rows) {
    std::vector<int64_t> out;
    for (const auto& r : rows) out.push_back(r.id);
    return out;
  }

  Ctx ctx_;
  std::shared_ptr<db::Handle> main_, back_;
  std::shared_ptr<repo::BackupsRepo> repo_;
};

TEST_P(BackupsRepoTest, BackupsAreFoundByIdOrNameAndListedNewestFirst) {
  // The rows go in as 30, 10, 20, while their times 100, 300, 200 put them newest first as 10, 20,
  // 30.
  ASSERT_FALSE(repo_->AddBackInfo(ctx_, Backup(30, "b30", 100)));
  ASSERT_FALSE(repo_->AddBackInfo(ctx_, Backup(10, "b10", 300)));
  ASSERT_FALSE(repo_->AddBackInfo(ctx_, Backup(20, "b20", 200)));

  struct Lookup {
    repo::GetBackupsCmd cmd;
    int64_t id;  // 0: not found
  };
  // A zero id or an empty name sets no condition, and two given values must both match: id 30 with
  // name b10 finds nothing although each exists. With neither given, row 10 is returned rather
  // than an error.
  const Lookup lookups[] = {
      {{.id = 20, .name = {}}, 20},    {{.id = 0, .name = "b30"}, 30}, {{.id = 0, .name = {}}, 10},
      {{.id = 30, .name = "b30"}, 30}, {{.id = 30, .name = "b10"}, 0}, {{.id = 99, .name = {}}, 0},
  };
  for (const Lookup& l : lookups) {
    SCOPED_TRACE(std::to_string(l.cmd.id) + " " + l.cmd.name);
    auto row = repo_->GetBackInfo(ctx_, l.cmd);
    if (l.id == 0) {
      ASSERT_FALSE(row.ok());
      EXPECT_EQ(row.error().category(), ErrCategory::kNotFound);
    } else {
      ASSERT_TRUE(row.ok()) << row.error().message();
      EXPECT_EQ(row->id, l.id);
    }
  }
  auto found = repo_->GetBackInfo(ctx_, {.id = 30, .name = {}});
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(found->table_names, "[\"t_tag\"]");
  EXPECT_EQ(found->bac_k_file_path, "./share/sql/b30.sql");
  EXPECT_EQ(found->created_at, 100);

  struct Page {
    int64_t offset, limit;
    std::vector<int64_t> ids;
    int64_t total;
  };
  // Limit 0 means no limit. The total counts the whole catalogue whatever the page, so offset 3
  // gives no rows, no error and still a total of 3.
  const Page pages[] = {
      {0, 0, {10, 20, 30}, 3},
      {0, 2, {10, 20}, 3},
      {1, 5, {20, 30}, 3},
      {3, 2, {}, 3},
  };
  for (const Page& p : pages) {
    SCOPED_TRACE(std::to_string(p.offset) + "/" + std::to_string(p.limit));
    auto list = repo_->ListBackInfo(ctx_, p.offset, p.limit);
    ASSERT_TRUE(list.ok()) << list.error().message();
    EXPECT_EQ(Ids(list->rows), p.ids);
    EXPECT_EQ(list->total, p.total);
  }
}

TEST_P(BackupsRepoTest, UpdateWritesOnlyGivenFieldsAndDeletesRemoveRows) {
  for (int64_t id : {1, 2, 3, 4}) {
    ASSERT_FALSE(repo_->AddBackInfo(ctx_, Backup(id, "b" + std::to_string(id), id)));
  }
  // Only the id and restore_time are set. The empty name and zero size must be taken as not given,
  // so row 2 keeps b2 and 3.
  model::BackInfo stamp;
  stamp.id = 2;
  stamp.restore_time = 1700000000;
  ASSERT_FALSE(repo_->UpdateBackInfo(ctx_, stamp));
  auto two = repo_->GetBackInfo(ctx_, {.id = 2, .name = {}});
  ASSERT_TRUE(two.ok());
  EXPECT_EQ(two->restore_time, 1700000000);
  EXPECT_EQ(two->name, "b2");
  EXPECT_EQ(two->data_size, 3);
  // Row 1 shows that the update was limited to the given id.
  EXPECT_EQ(repo_->GetBackInfo(ctx_, {.id = 1, .name = {}})->restore_time, 0);

  EXPECT_FALSE(repo_->DeleteBackInfo(ctx_, 1));
  EXPECT_FALSE(repo_->DeleteBackInfo(ctx_, 77));  // not there: no failure
  // An empty list must not turn into a delete without a condition; row 2 surviving to the end
  // proves that.
  EXPECT_FALSE(repo_->BatchDeleteBackInfo(ctx_, {}));
  EXPECT_FALSE(repo_->BatchDeleteBackInfo(ctx_, {3, 4, 88}));
  auto left = repo_->ListBackInfo(ctx_, 0, 0);
  ASSERT_TRUE(left.ok());
  EXPECT_EQ(Ids(left->rows), std::vector<int64_t>{2});
}

TEST_P(BackupsRepoTest, TableCatalogueListsTheMainTablesAndTakesBackTimes) {
  auto all = repo_->ListBackTable(ctx_, 0, 0);
  ASSERT_TRUE(all.ok()) << all.error().message();
  std::vector<std::string> expected;
  for (const model::Models& m : model::ModelsList()) {
    // t_token is the one model table kept out of the catalogue. Taking the rest from ModelsList,
    // in its order, lets the test follow changes to the schema.
    if (m.TableName() != "t_token") expected.emplace_back(m.TableName());
  }
  std::vector<std::string> names;
  for (const auto& t : all->rows) names.push_back(t.tables_name);
  EXPECT_EQ(names, expected);
  EXPECT_EQ(all->total, static_cast<int64_t>(expected.size()));
  EXPECT_EQ(all->rows[0].table_desc, "管理员表");

  // Offset 2 makes the first row of the page expected[2], while the total stays that of the full
  // list.
  auto page = repo_->ListBackTable(ctx_, 2, 3);
  ASSERT_TRUE(page.ok());
  ASSERT_EQ(page->rows.size(), 3u);
  EXPECT_EQ(page->rows[0].tables_name, expected[2]);
  EXPECT_EQ(page->total, static_cast<int64_t>(expected.size()));

  // Taken before the update, so the stored second must lie between this value and a clock reading
  // made afterwards.
  const int64_t before = UnixNow();
  // The unknown name is passed over without a failure, and tables not named keep a back time of 0.
  ASSERT_FALSE(repo_->UpdateBackTableBackTime(ctx_, {"t_video", "t_tag", "t_not_listed"}));
  auto after = repo_->ListBackTable(ctx_, 0, 0);
  ASSERT_TRUE(after.ok());
  for (const auto& t : after->rows) {
    SCOPED_TRACE(t.tables_name);
    if (t.tables_name == "t_video" || t.tables_name == "t_tag") {
      EXPECT_GE(t.back_time, before);
      EXPECT_LE(t.back_time, UnixNow());
    } else {
      EXPECT_EQ(t.back_time, 0);
    }
  }
}

TEST_P(BackupsRepoTest, TableRowsCountSoftDeletedRowsAndOnlySchemaTables) {
  Main(
      "INSERT INTO t_tag (f_id, f_name, f_module, f_site_id, f_created_at, f_updated_at, "
      "f_deleted_at) VALUES (1, 'a', 1, 1, 1, 1, 0), (2, 'b', 1, 1, 1, 1, 0), "
      "(3, 'c', 1, 1, 1, 1, 1700000000)");
  struct Case {
    std::string table;
    int32_t rows;
  };
  // The third tag is soft-deleted yet counted, giving 3. A name outside the schema answers 0
  // instead of an error, and the names carrying SQL text must not be run: the count after the loop
  // is still 3.
  const Case cases[] = {
      {"t_tag", 3},
      {"t_video", 0},
      {"t_token", 0},
      {"t_nope", 0},
      {"t_tag; DELETE FROM t_tag", 0},
      {"t_tag\" --", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    EXPECT_EQ(repo_->GetTableRows(ctx_, c.table), c.rows);
  }
  EXPECT_EQ(MainInt("SELECT COUNT(*) FROM t_tag"), 3);
}

TEST_P(BackupsRepoTest, DumpAndRestoreRunOnTheMainDatabaseWhenItIsSqlite) {
  Main(
      "INSERT INTO t_tag (f_id, f_name, f_module, f_site_id, f_created_at, f_updated_at, "
      "f_deleted_at) VALUES (1, 'it''s', 1, 1, 1, 1, 0), (2, 'b', 1, 1, 1, 1, 0)");
  const std::string path = engine().File("dump.sql");
  ::testing::internal::CaptureStdout();
  // Standard output is captured around this call and dropped, so anything printed during the dump
  // stays out of the test log.
  Error dumped = repo_->BackupTables(ctx_, {"t_tag", "t_video"}, path);
  (void)::testing::internal::GetCapturedStdout();
  // On the other engines both dump and restore must report an error, and the rest of the test does
  // not apply.
  if (dialect() != db::Dialect::kSqlite) {
    EXPECT_TRUE(dumped);
    EXPECT_TRUE(repo_->RecoverBackupTables(ctx_, path));
    return;
  }
  ASSERT_FALSE(dumped) << dumped.message();
  const std::string script = ReadFile(path);
  // The DROP lines let the script run where the tables still exist, and the empty t_video gets one
  // too. The quote in it's has to be doubled again in the INSERT.
  for (const char* line : {"DROP TABLE IF EXISTS t_tag;\n", "DROP TABLE IF EXISTS t_video;\n",
                           "INSERT INTO \"t_tag\" VALUES(1,'it''s',1,1,1,1,0);\n"}) {
    EXPECT_NE(script.find(line), std::string::npos) << line;
  }

  // Emptying the table first means the two rows counted below can only come from the script.
  Main("DELETE FROM t_tag");
  Error restored = repo_->RecoverBackupTables(ctx_, path);
  ASSERT_FALSE(restored) << restored.message();
  EXPECT_EQ(MainInt("SELECT COUNT(*) FROM t_tag"), 2);
  EXPECT_EQ(repo_->GetTableRows(ctx_, "t_tag"), 2);
}

// TEST_P only defines the tests; they run once the suite is instantiated with its engines.
LR_ENGINE_SUITE(BackupsRepoTest);

}  // namespace
}  // namespace lr::data
