// Database backups through the real binary: a dump of chosen tables into the dump folder, the
// two catalogue lists, refusals, restores (good, removed, outside the folder, failing) and the
// dump on a PostgreSQL main database.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/e2e/harness/engine_server.h"
#include "tests/e2e/harness/managed_api_test.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/token.h"
#include "tests/unit/support/test_engines.h"

namespace lr::e2e {
namespace {

// Searched for verbatim in the server's standard output, so spacing, quoting and the `==` all
// count. The two placeholders fit a backup of exactly two tables, such as t_video and t_tag.
constexpr char kIndexQuery[] =
    "SELECT \"name\", \"tbl_name\", \"type\", \"sql\" FROM \"sqlite_master\" WHERE \"sql\" NOT "
    "NULL AND \"type\" == 'index' AND \"tbl_name\" IN (?,?);";

// Runs one statement on an SQLite file of the folder and gives the first column of every row.
std::vector<std::string> Sql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  // Opened without the create flag, so a wrong path is an error here and not a new empty database.
  // SQLite usually hands back a handle even when opening fails, hence the close before the throw.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    throw std::runtime_error("cannot open " + path);
  }
  // The running server has the same files open. A statement that meets its lock retries for up to
  // 10 seconds instead of failing at once.
  sqlite3_busy_timeout(db, 10000);
  sqlite3_stmt* st = nullptr;
  // The tail pointer is null, so text after the first statement would be dropped without an error.
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    std::string why = sqlite3_errmsg(db);
    sqlite3_close(db);
    throw std::runtime_error(sql + ": " + why);
  }
  std::vector<std::string> out;
  int rc;
  // An INSERT, UPDATE or DELETE gives no row and reaches SQLITE_DONE on the first step, so the
  // result is empty and callers may index [0] only on queries sure to give a row.
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const auto* text = sqlite3_column_text(st, 0);
    // SQL NULL arrives as a null pointer and becomes "", so callers can't tell it from an empty
    // text.
    out.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
  }
  // The message belongs to the connection and must be copied before the statement is finalized and
  // the connection closed.
  std::string why = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db);
  sqlite3_finalize(st);
  sqlite3_close(db);
  if (!why.empty()) throw std::runtime_error(sql + ": " + why);
  return out;
}

// The dump files of the folder, by name.
std::vector<std::string> DumpFiles(const Workdir& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  // With the error code overload a folder that does not exist yet gives an empty list, not an
  // exception.
  for (const auto& e : std::filesystem::directory_iterator(dir.File("share/sql"), ec)) {
    out.push_back(e.path().filename().string());
  }
  // Directory order is unspecified. Sorting lets a test pair these names with paths that SQL has
  // ordered.
  std::sort(out.begin(), out.end());
  return out;
}

// Counts overlapping matches, since the search resumes one character after each hit: "aa" is found
// twice in "aaa".
size_t Count(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

// Gives the first capture group of the first match, so the pattern needs a group. The callers
// capture `\d+`, which can't be empty, so "" means that nothing matched.
std::string Match(const std::string& text, const std::string& pattern) {
  std::smatch m;
  if (!std::regex_search(text, m, std::regex(pattern))) return "";
  return m[1];
}

// Fixture with two ways to the same data: Create, Restore and IdOf go through the server's HTTP
// interface, while Main and Back open the SQLite files directly. Tests use the direct way to spoil
// data or the catalogue behind the server's back and to check what a request really left there.
class BackupsApiTest : public ManagedApiTest {
 protected:
  void SetUp() override {
    // Has to run first: the insert below needs the main database and its t_tag table to exist.
    ManagedApiTest::SetUp();
    // The quote in the first name tests escaping in the dump. The third row has a deletion time,
    // so a dump or count that skipped such rows would show 2 instead of 3.
    Main(
        "INSERT INTO t_tag (f_id, f_name, f_module, f_site_id, f_created_at, f_updated_at, "
        "f_deleted_at) VALUES (1, 'it''s', 1, 1, 1, 1, 0), (2, 'b', 1, 1, 1, 1, 0), "
        "(3, 'c', 1, 1, 1, 1, 1700000000)");
  }

  std::vector<std::string> Main(const std::string& sql) { return Sql(MainDbPath(dir_), sql); }
  std::vector<std::string> Back(const std::string& sql) {
    return Sql(dir_.File("share/lumenreel_back.db"), sql);
  }
  // `tables` is raw JSON, brackets included, and `name` is inserted without escaping.
  HttpResponse Create(const std::string& name, const std::string& tables) {
    return Post("/v1/backups/create",
                "{\"backups_name\":\"" + name + "\",\"tables_name\":" + tables + "}");
  }
  // The identifier of the backup of that name, from the list reply.
  std::string IdOf(const std::string& name) {
    // Relies on "id" standing directly before "name" in the reply. The name becomes part of a
    // regular expression, so it should hold no special characters. A backup that is not listed
    // gives "".
    auto list = Get("/v1/backups/list");
    return Match(list.body, "\"id\":\"(\\d+)\",\"name\":\"" + name + "\"");
  }
  // The id is raw JSON, which lets tests send it both as a number and as a quoted string.
  HttpResponse Restore(const std::string& id_json) {
    return Post("/v1/backups/restore", "{\"id\":" + id_json + "}");
  }
  std::string Tags() {
    // The aggregate gives one row even for an empty table, so [0] exists; its NULL then reads as
    // "". The fixture's rows give "it's|b|c".
    return Main(
        "SELECT group_concat(f_name, '|') FROM (SELECT f_name FROM t_tag ORDER BY f_id)")[0];
  }
};

TEST_F(BackupsApiTest, CreateListsAndRestoresABackup) {
  auto res = Create("b1", "[\"t_video\",\"t_tag\"]");
  ASSERT_EQ(res.status, 200) << res.body;
  EXPECT_EQ(res.body, "{}");

  const auto files = DumpFiles(dir_);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(std::regex_match(files[0], std::regex(R"(\d{14}\.sql)"))) << files[0];
  const std::string path = dir_.File("share/sql/" + files[0]);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: the dump is readable and
  // writable by its owner alone, and the folder below is closed to others too.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(dir_.File("share/sql").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  const std::string script = dir_.Read("share/sql/" + files[0]);
  EXPECT_EQ(script.rfind("BEGIN TRANSACTION;\n", 0), 0u) << script.substr(0, 80);
  // "COMMIT;\n" is 8 characters long. Together with the opening line it shows that the script is
  // one transaction.
  EXPECT_EQ(script.substr(script.size() - 8), "COMMIT;\n");
  // t_video holds no rows, so its DROP line is what shows here that an empty table is dumped as
  // well.
  EXPECT_NE(script.find("\nDROP TABLE IF EXISTS t_video;\n"), std::string::npos);
  // The leading newline ties each match to the start of a line. Three matches mean one INSERT per
  // row, the row with a deletion time included.
  EXPECT_EQ(Count(script, "\nINSERT INTO \"t_tag\" VALUES("), 3u);
  EXPECT_NE(script.find("VALUES(1,'it''s',1,1,1,1,0);\n"), std::string::npos);
  EXPECT_NE(server_->Stdout().find(kIndexQuery), std::string::npos);

  auto list = Get("/v1/backups/list");
  ASSERT_EQ(list.status, 200) << list.body;
  EXPECT_TRUE(std::regex_search(
      list.body,
      std::regex(
          R"re(\{"list":\[\{"id":"\d+","name":"b1","table_num":2,"data_size":\d+,"created_at":"\d+","restore_time":"0"\}\],"total":1\})re")))
      << list.body;
  EXPECT_EQ(Back("SELECT f_table_names FROM t_back_info"),
            std::vector<std::string>{"[\"t_video\",\"t_tag\"]"});

  auto tables = Get("/v1/backups/table/list");
  ASSERT_EQ(tables.status, 200) << tables.body;
  // A non-empty result proves the comment and the row count as well as the time, because the
  // pattern spans them all. A back_time of "0" marks a table without a backup, as t_admin shows
  // below.
  const std::string tag_time = Match(
      tables.body,
      R"re("table_name":"t_tag","table_comment":"标签表","table_rows":3,"back_time":"(\d+)")re");
  const std::string video_time = Match(
      tables.body,
      R"re("table_name":"t_video","table_comment":"视频表","table_rows":0,"back_time":"(\d+)")re");
  EXPECT_NE(tag_time, "") << tables.body;
  EXPECT_NE(tag_time, "0");
  EXPECT_NE(video_time, "") << tables.body;
  EXPECT_NE(video_time, "0");
  EXPECT_NE(
      tables.body.find(
          R"("table_name":"t_admin","table_comment":"管理员表","table_rows":1,"back_time":"0")"),
      std::string::npos);
  // Pins the number of tables listed, so a change to that set must change this figure.
  EXPECT_NE(tables.body.find("\"total\":35}"), std::string::npos);

  Main("DELETE FROM t_tag WHERE f_id IN (1, 2)");
  const std::string id = IdOf("b1");
  ASSERT_NE(id, "");
  res = Restore("\"" + id + "\"");
  ASSERT_EQ(res.status, 200) << res.body;
  EXPECT_EQ(res.body, "{}");
  EXPECT_EQ(Tags(), "it's|b|c");
  list = Get("/v1/backups/list");
  // Ten digits is the length of a current Unix time in seconds; a backup not yet restored would
  // give "0", of length 1.
  EXPECT_EQ(Match(list.body, R"re("restore_time":"(\d+)")re").size(), 10u) << list.body;

  // The file is gone: the restore is refused and changes nothing.
  std::filesystem::remove(path);
  Main("DELETE FROM t_tag WHERE f_id = 2");
  // Row 2 was just deleted, so a restore that ran after all would bring "b" back and show in
  // Tags(). The id goes as a bare number this time, as a string before.
  res = Restore(id);
  EXPECT_EQ(res.status, 400) << res.body;
  EXPECT_NE(res.body.find("\"message\":\"备份文件不存在\""), std::string::npos) << res.body;
  EXPECT_EQ(Tags(), "it's|c");
}

TEST_F(BackupsApiTest, CreateRefusesTakenNamesAndEmptyListsAndKeepsEveryFile) {
  ASSERT_EQ(Create("b1", "[\"t_tag\"]").status, 200);

  auto res = Create("b1", "[\"t_tag\"]");
  EXPECT_EQ(res.status, 400);
  EXPECT_EQ(
      res.body,
      R"({"code":400,"reason":"REQUEST_PARAMETER_ERROR","message":"备份名称已存在","metadata":{}})");
  // The table list is left out altogether here, not sent as an empty array.
  res = Post("/v1/backups/create", R"({"backups_name":"b2"})");
  EXPECT_EQ(res.status, 400);
  EXPECT_EQ(
      res.body,
      R"({"code":400,"reason":"REQUEST_PARAMETER_ERROR","message":"请选择要备份的表","metadata":{}})");

  // Quick creates, mostly within one second: each keeps a file of its own.
  for (const char* name : {"c1", "c2", "c3"}) {
    ASSERT_EQ(Create(name, "[\"t_tag\"]").status, 200) << name;
  }
  const auto files = DumpFiles(dir_);
  // One file for b1 and three for c1 to c3: the two refused requests left none behind.
  EXPECT_EQ(files.size(), 4u);
  auto paths = Back("SELECT f_bac_k_file_path FROM t_back_info ORDER BY f_bac_k_file_path");
  ASSERT_EQ(paths.size(), 4u);
  for (size_t i = 0; i < paths.size(); ++i) {
    // Both lists are sorted and the paths share one prefix, so equal positions must name the same
    // file. A name used twice in the catalogue would break the pairing.
    EXPECT_EQ(paths[i], "./share/sql/" + files[i]);
    EXPECT_NE(dir_.Read("share/sql/" + files[i]).find("INSERT INTO \"t_tag\""), std::string::npos);
  }

  // Deleting leaves the files; a deleted backup is no more.
  const std::string c1 = IdOf("c1"), c2 = IdOf("c2"), c3 = IdOf("c3");
  EXPECT_EQ(Post("/v1/backups/delete", "{\"id\":" + c1 + "}").body, "{}");
  // The ids were read before the first delete because IdOf searches the list, which drops deleted
  // backups. The batch mixes a quoted and a bare id on purpose.
  EXPECT_EQ(Post("/v1/backups/batch/delete", "{\"ids\":[\"" + c2 + "\"," + c3 + "]}").body, "{}");
  auto list = Get("/v1/backups/list");
  EXPECT_NE(list.body.find("\"total\":1}"), std::string::npos) << list.body;
  EXPECT_EQ(DumpFiles(dir_).size(), 4u);
  res = Restore(c1);
  EXPECT_EQ(res.status, 500);
  EXPECT_EQ(
      res.body,
      R"({"code":500,"reason":"DB_OPERATION_ERROR","message":"数据库操作错误","metadata":{}})");
  // Without an id no backup is named, not even the oldest.
  res = Restore("0");
  // b1 still exists with its file, so a restore that ignored the id would have something to run
  // and would not fail.
  EXPECT_EQ(res.status, 500);
  EXPECT_NE(res.body.find("DB_OPERATION_ERROR"), std::string::npos);
}

TEST_F(BackupsApiTest, RestoreRunsOnlyAFileOfTheDumpFolderAndUndoesAFailingScript) {
  ASSERT_EQ(Create("b1", "[\"t_tag\"]").status, 200);
  const std::string id = IdOf("b1");
  const std::string dump = "share/sql/" + DumpFiles(dir_)[0];
  Main("DELETE FROM t_tag WHERE f_id = 1");

  // The catalogue names a copy outside the folder: nothing runs.
  dir_.Write("outside.sql", dir_.Read(dump));
  // No WHERE is needed, as the catalogue holds a single backup. The copy has the content of a good
  // dump, so its location alone explains the refusal.
  Back("UPDATE t_back_info SET f_bac_k_file_path = './outside.sql'");
  auto res = Restore(id);
  EXPECT_EQ(res.status, 400) << res.body;
  EXPECT_NE(res.body.find("\"message\":\"备份文件不存在\""), std::string::npos) << res.body;
  // Tag 1 was deleted after the dump; "it's" would be back had the copy been run.
  EXPECT_EQ(Tags(), "b|c");

  // A script that fails half-way leaves every table as it was.
  dir_.Write("share/sql/broken.sql",
             "BEGIN TRANSACTION;\nDELETE FROM t_tag;\nINSERT INTO t_nowhere VALUES(1);\nCOMMIT;\n");
  Back("UPDATE t_back_info SET f_bac_k_file_path = './share/sql/broken.sql'");
  // The DELETE in the script succeeds before the INSERT fails on a missing table. Without a
  // rollback Tags() would be empty.
  res = Restore(id);
  EXPECT_EQ(res.status, 500) << res.body;
  EXPECT_EQ(
      res.body,
      R"({"code":500,"reason":"SYSTEM_ERROR","message":"系统错误，恢复备份失败","metadata":{}})");
  EXPECT_EQ(Tags(), "b|c");
  EXPECT_EQ(Back("SELECT f_restore_time FROM t_back_info"), std::vector<std::string>{"0"});

  // The main database takes writes again, through the server and outside it.
  Main(
      "INSERT INTO t_tag (f_id, f_name, f_module, f_site_id, f_created_at, f_updated_at, "
      "f_deleted_at) VALUES (4, 'd', 1, 1, 1, 1, 0)");
  // The insert just above would have failed if the broken script had left its transaction open and
  // the database locked.
  Back("UPDATE t_back_info SET f_bac_k_file_path = './" + dump + "'");
  res = Restore(id);
  EXPECT_EQ(res.status, 200) << res.body;
  // Tag 4 is not in the dump and is gone afterwards: a restore replaces the table and does not
  // merge into it.
  EXPECT_EQ(Tags(), "it's|b|c");
}

// A backup of one large table, made and restored through the server: every row comes back,
// the restore is answered as done and recorded as done.
TEST_F(BackupsApiTest, ALargeBackupRestoresWhollyAndIsRecordedAsRestored) {
  constexpr int kRows = 80000;
  // Frees ids 1 to 3, which the generated rows use again.
  Main("DELETE FROM t_tag");
  Main("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
       std::to_string(kRows) +
       ") INSERT INTO t_tag (f_id, f_name, f_module, f_site_id, f_created_at, f_updated_at, "
       "f_deleted_at) SELECT i, 'dumped-' || i || '-' || hex(randomblob(40)), 1, 1, i, i, 0 "
       "FROM n");
  // A fingerprint of row count, total name length and length weighted by id; the last part notices
  // names of different length that changed places. The random part of a name is not compared.
  const std::string as_dumped = Main(
      "SELECT count(*) || ':' || sum(length(f_name)) || ':' || total(f_id * length(f_name)) "
      "FROM t_tag")[0];
  ASSERT_EQ(Create("big", "[\"t_tag\"]").status, 200);
  const std::string id = IdOf("big");
  ASSERT_NE(id, "");
  // 40 random bytes make 80 hex digits, so a name with a five-digit id has 93 characters. 80000 of
  // them are about 7.4 million bytes, and the INSERT text around them lifts the script past 10
  // MiB.
  ASSERT_GT(dir_.Read("share/sql/" + DumpFiles(dir_)[0]).size(), 10u << 20);

  // Leaves rows of different kinds to repair: id 2 is changed, id 3 is missing, id 1 is untouched.
  Main("UPDATE t_tag SET f_name = 'changed-' || f_id WHERE f_id % 2 = 0");
  Main("DELETE FROM t_tag WHERE f_id % 3 = 0");
  auto res = Restore(id);
  EXPECT_EQ(res.status, 200) << res.body;
  EXPECT_EQ(res.body, "{}");
  EXPECT_EQ(Main("SELECT count(*) || ':' || sum(length(f_name)) || ':' || "
                 "total(f_id * length(f_name)) FROM t_tag")[0],
            as_dumped);
  // Checks that every name carries the id of its own row, which the lengths above can't show.
  EXPECT_EQ(Main("SELECT count(*) FROM t_tag WHERE f_name NOT LIKE 'dumped-' || f_id || '-%'")[0],
            "0");
  const std::string restored = Back("SELECT f_restore_time FROM t_back_info")[0];
  EXPECT_NE(restored, "0");
  auto list = Get("/v1/backups/list");
  EXPECT_EQ(Match(list.body, R"re("restore_time":"(\d+)")re"), restored) << list.body;
  EXPECT_EQ(Main("PRAGMA integrity_check")[0], "ok");
}

// A restore that waits for the main database past the request's deadline is not cut off: it
// runs wholly, is answered as done and is recorded as done.
TEST_F(BackupsApiTest, ARestoreOutlastingTheRequestDeadlineIsAnsweredAndRecordedAsDone) {
  // The old server is let go before another starts on the same folder, this time with a deadline
  // of one second.
  server_.reset();
  ServerConfig cfg;
  cfg.timeout = 1;
  server_ = std::make_unique<ServerProcess>(ServerProcess::Start(dir_, cfg));
  ASSERT_EQ(Create("b1", "[\"t_tag\"]").status, 200);
  const std::string id = IdOf("b1");
  Main("DELETE FROM t_tag WHERE f_id IN (1, 2)");

  // Another process holds the write lock for twice the deadline, well within the busy time-out.
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(MainDbPath(dir_).c_str(), &holder), SQLITE_OK);
  // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write and hold
  // up nobody.
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  // Runs on its own thread because the request blocks until the lock is free. It refers to `id`
  // and the fixture, so it must finish within this test.
  std::future<HttpResponse> restore = std::async(std::launch::async, [&] { return Restore(id); });
  // Serves as the two-second hold and as a check: an early answer, such as a deadline error, would
  // make the future ready and fail here.
  EXPECT_EQ(restore.wait_for(std::chrono::seconds(2)), std::future_status::timeout);
  // Must come before get(), or the test would wait for a restore that is itself waiting for this
  // lock.
  EXPECT_EQ(sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(holder);

  const HttpResponse res = restore.get();
  EXPECT_EQ(res.status, 200) << res.body;
  EXPECT_EQ(Tags(), "it's|b|c");
  EXPECT_NE(Back("SELECT f_restore_time FROM t_back_info")[0], "0");
}

TEST(BackupsPostgresTest, CreateIsASystemErrorWhileTheTableListCountsRows) {
  if (auto why = lr::testing::MissingEngine(db::Dialect::kPostgres); !why.empty()) {
    GTEST_SKIP() << why;
  }
  lr::testing::EngineDb database(db::Dialect::kPostgres);
  ASSERT_TRUE(database.ok());
  Workdir dir;
  const ServerConfig cfg = OnEngineDb(database);
  auto server = ServerProcess::Start(dir, cfg);
  // A connection of the test's own to the server's database, used to store the token and the rows
  // without going through HTTP.
  auto main = database.Open();
  const std::string token = StoreOperatorToken(*main);
  // The second row has a deletion time of 5, so the expected table_rows of 2 shows that such rows
  // are counted.
  auto r = main->Exec(Ctx(),
                      "INSERT INTO t_tag (f_id, f_name, f_module, f_site_id, f_created_at, "
                      "f_updated_at, f_deleted_at) VALUES (1, 'a', 1, 1, 1, 1, 0), "
                      "(2, 'b', 1, 1, 1, 1, 5)",
                      {});
  ASSERT_TRUE(r.ok()) << r.error().message();

  auto res = server.Post("/v1/backups/create", R"({"backups_name":"b1","tables_name":["t_tag"]})",
                         {{"Content-Type", "application/json"}, Bearer(token)});
  EXPECT_EQ(res.status, 500);
  EXPECT_EQ(res.body,
            R"({"code":500,"reason":"SYSTEM_ERROR","message":"系统内部错误","metadata":{}})");
  auto list = server.Get("/v1/backups/list", {Bearer(token)});
  // The failed create must leave no catalogue entry; the back_time of "0" below says the same for
  // the table.
  EXPECT_EQ(list.body, R"({"list":[],"total":0})");

  auto tables = server.Get("/v1/backups/table/list", {Bearer(token)});
  ASSERT_EQ(tables.status, 200) << tables.body;
  EXPECT_NE(tables.body.find(
                R"("table_name":"t_tag","table_comment":"标签表","table_rows":2,"back_time":"0")"),
            std::string::npos)
      << tables.body;
  ASSERT_EQ(server.Stop(), 0) << server.Stderr();
}

}  // namespace
}  // namespace lr::e2e

namespace lr::e2e {
namespace {

// A restore makes t_video anew, and with it go the triggers that keep its keyword rows: the
// server rebuilds them, so searches stay exact after the restore and through later writes.
TEST_F(BackupsApiTest, KeywordSearchStaysExactThroughARestore) {
  // Values are spliced in unescaped, so they must hold no quotes. f_created_at follows the id, so
  // the expected order, higher first, is the same by either column.
  auto video = [&](int id, const std::string& name, const std::string& actors) {
    Main(
        "INSERT INTO t_video (f_id, f_name, f_actors, f_categ_id, f_status, f_price_type, "
        "f_site_id, f_popularity, f_score, f_play_url, f_created_at, f_updated_at, "
        "f_deleted_at) VALUES (" +
        std::to_string(id) + ", '" + name + "', '" + actors + "', 1, 1, 1, 1, 0, 0, '[]', " +
        std::to_string(id) + ", 1, 0)");
  };
  auto found = [&](const std::string& keyword) {
    auto res = server_->Get("/v1/app/video_search?site_id=1&keyword=" + keyword);
    EXPECT_EQ(res.status, 200) << res.body;
    std::vector<std::string> ids;
    // Needs a name of its own: the iterator keeps a pointer to the expression, which must outlive
    // the loop.
    const std::regex id_re("\"id\":\"(\\d+)\",\"name\"");
    for (auto it = std::sregex_iterator(res.body.begin(), res.body.end(), id_re);
         it != std::sregex_iterator(); ++it) {
      ids.push_back((*it)[1]);
    }
    return ids;
  };
  // The two videos match "river" through different columns, the first by name and the second by
  // actors.
  video(1, "river song", "kept");
  video(2, "hill", "river actor");
  ASSERT_EQ(Create("kw", "[\"t_video\"]").status, 200);
  Main("DELETE FROM t_video WHERE f_id = 2");
  Main("UPDATE t_video SET f_name = 'lake' WHERE f_id = 1");
  // Both matches were undone by direct writes, one by a delete and one by an update. The empty
  // result shows that the keyword rows followed before the restore.
  EXPECT_EQ(found("river"), std::vector<std::string>{});
  ASSERT_EQ(Restore("\"" + IdOf("kw") + "\"").status, 200);
  EXPECT_EQ(found("river"), (std::vector<std::string>{"2", "1"}));
  // Written by hand after the restore: still kept.
  video(3, "river three", "");
  Main("UPDATE t_video SET f_actors = 'nobody' WHERE f_id = 2");
  // Covers an insert and an update after the restore: video 3 joins by its name, video 2 loses its
  // only match, and video 1 stays.
  EXPECT_EQ(found("river"), (std::vector<std::string>{"3", "1"}));
  // A two-letter keyword must agree: "ri" is in both river names, while video 2 now reads "hill"
  // and "nobody".
  EXPECT_EQ(found("ri"), (std::vector<std::string>{"3", "1"}));
}

}  // namespace
}  // namespace lr::e2e
