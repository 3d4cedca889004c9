// kill -9 of the server while it restores a large backup, at a few points of the run: after a
// restart the database passes its integrity check, the restored table is wholly as before or
// wholly as after, and the server serves. On PostgreSQL and MariaDB, where no dump can be made,
// the script is placed in the dump folder and named in the catalogue by hand. LR_LOAD_LONG=1
// restores a larger table.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness/engine_server.h"
#include "tests/e2e/harness/main_db.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/token.h"
#include "tests/unit/support/test_engines.h"

namespace lr::e2e {
namespace {

// Two tests share one cycle: name the rows 'changed-', start a restore on a second thread, kill
// the process after a delay, then read the table before another server starts. Reading at that
// moment shows what the database itself kept, not what a later start might alter. A fresh server
// on the same folder then answers a request and serves the next round.
TEST(CrashRestoreTest, AKilledRestoreLeavesTheTableWhollyBeforeOrAfter) {
  // Only the presence of the variable counts, so LR_LOAD_LONG=0 also picks the larger table.
  const int64_t rows = std::getenv("LR_LOAD_LONG") != nullptr ? 200000 : 20000;
  Workdir dir;
  auto server = std::make_unique<ServerProcess>(ServerProcess::Start(dir));
  const std::string token = MakeOperatorToken(dir);
  const std::vector<std::pair<std::string, std::string>> json = {
      {"Content-Type", "application/json"}, Bearer(token)};
  // The recursion yields ids 1 to rows. Each name is built from its id, so a later query can tell
  // row by row which state it is in. These names must be in place before the backup is made, since
  // they are what it holds.
  MainDbRows(dir,
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
             "INSERT INTO t_tag (f_id, f_name, f_module, f_site_id, f_created_at, f_updated_at, "
             "f_deleted_at) SELECT i, 'dumped-' || i, 1, 1, 1, 1, 0 FROM n",
             {rows});
  auto made =
      server->Post("/v1/backups/create", R"({"backups_name":"big","tables_name":["t_tag"]})", json);
  ASSERT_EQ(made.status, 200) << made.body;
  auto list = server->Get("/v1/backups/list", {Bearer(token)});
  const auto at = list.body.find("\"id\":\"");
  ASSERT_NE(at, std::string::npos) << list.body;
  // The pattern is 6 characters long, so the value starts at at + 6. With at = 10 and the closing
  // quote at 18, the length is 18 - 6 - 10 = 2.
  const std::string id = list.body.substr(at + 6, list.body.find('"', at + 6) - at - 6);

  // Comparisons are 0 or 1 in SQLite, so the sums count matching rows: 20000 restored rows read
  // "20000:20000:0". A half-done restore, say "20000:12000:8000", or a short table equals neither
  // expected text.
  const std::string names =
      "SELECT count(*) || ':' || sum(f_name = 'dumped-' || f_id) || ':' || "
      "sum(f_name = 'changed-' || f_id) FROM t_tag";
  const std::string as_dumped = std::to_string(rows) + ":" + std::to_string(rows) + ":0";
  const std::string as_changed = std::to_string(rows) + ":0:" + std::to_string(rows);
  int restored = 0;
  for (int delay_ms : {0, 10, 60, 250, 1000, 3000}) {
    SCOPED_TRACE("kill after " + std::to_string(delay_ms) + " ms");
    // Puts back the "before" state each round; otherwise a restore finished in an earlier round
    // would pass for this one's.
    MainDbRows(dir, "UPDATE t_tag SET f_name = 'changed-' || f_id");
    std::thread restore([&] {
      server->Post("/v1/backups/restore", "{\"id\":" + id + "}", json);  // may never answer
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    server->Signal(SIGKILL);
    // The thread uses server by reference, so it must end before server is replaced below. No
    // ASSERT may stand between its start and this join: returning with a joinable thread would
    // terminate the test program.
    restore.join();
    ASSERT_TRUE(server->Wait().has_value());

    EXPECT_EQ(MainDbText(dir, "PRAGMA integrity_check"), "ok");
    const std::string state = MainDbText(dir, names);
    EXPECT_TRUE(state == as_dumped || state == as_changed) << state;
    // Counted for the printed line only; no check depends on how many restores beat the kill.
    if (state == as_dumped) ++restored;

    server = std::make_unique<ServerProcess>(ServerProcess::Start(dir));
    auto tags = server->Get("/v1/tag/list?site_id=1&module=1&limit=1", {Bearer(token)});
    EXPECT_EQ(tags.status, 200) << tags.body;
  }
  std::printf("restores killed: 6, finished before the kill: %d, rows: %lld\n", restored,
              static_cast<long long>(rows));
}

class CrashRestoreEngineTest : public ::testing::TestWithParam<db::Dialect> {};

TEST_P(CrashRestoreEngineTest, AKilledRestoreLeavesTheTableWhollyBeforeOrAfter) {
  if (auto why = lr::testing::MissingEngine(GetParam()); !why.empty()) GTEST_SKIP() << why;
  const int64_t rows = std::getenv("LR_LOAD_LONG") != nullptr ? 100000 : 5000;
  // Declared before the server and the handle, so it is destroyed after both.
  lr::testing::EngineDb database(GetParam());
  ASSERT_TRUE(database.ok());
  const ServerConfig cfg = OnEngineDb(database);
  Workdir dir;
  auto server = std::make_unique<ServerProcess>(ServerProcess::Start(dir, cfg));
  auto handle = database.Open();
  // Errors and empty results become text that equals neither expected state, so the polling below
  // can go on past a failed query.
  auto db_text = [&](const std::string& sql) {
    auto rs = handle->Query(Ctx(), sql, {});
    if (!rs.ok()) return "<error " + rs.error().message() + ">";
    return rs->rows.empty() ? std::string("<none>") : ValueText(rs->rows[0][0]);
  };
  auto exec = [&](const std::string& sql) {
    auto r = handle->Exec(Ctx(), sql, {});
    ASSERT_TRUE(r.ok()) << sql.substr(0, 200) << ": " << r.error().message();
  };
  // The token of the admin seeded into the engine's own database.
  const std::string token = StoreOperatorToken(*handle);
  const std::vector<std::pair<std::string, std::string>> json = {
      {"Content-Type", "application/json"}, Bearer(token)};

  // A script in the dump's shape for this engine: one transaction that rewrites the table.
  std::string script = "START TRANSACTION;\nDELETE FROM t_tag;\n";
  // One INSERT per row gives the kill thousands of statements to fall between, all inside the one
  // transaction.
  for (int64_t i = 1; i <= rows; ++i) {
    script +=
        "INSERT INTO t_tag (f_id, f_name, f_module, f_site_id, f_created_at, f_updated_at, "
        "f_deleted_at) VALUES (" +
        std::to_string(i) + ", 'dumped-" + std::to_string(i) + "', 1, 1, 1, 1, 0);\n";
  }
  script += "COMMIT;\n";
  dir.Write("share/sql/big.sql", script);
  {
    // The catalogue is a SQLite file even when the main data is on another engine. The server has
    // to be started first: sqlite3_open would create a missing file, but without the table that
    // the INSERT needs.
    sqlite3* back = nullptr;
    ASSERT_EQ(sqlite3_open(dir.File("share/lumenreel_back.db").c_str(), &back), SQLITE_OK);
    // Id 77 is the one the restore requests send, and the path must name the script written above.
    const char* row =
        "INSERT INTO t_back_info (f_id, f_name, f_table_names, f_table_num, f_data_size, "
        "f_bac_k_file_path, f_created_at, f_restore_time) VALUES (77, 'big', '[\"t_tag\"]', 1, 0, "
        "'./share/sql/big.sql', 1, 0)";
    // EXPECT rather than ASSERT, so that a failed insert still reaches sqlite3_close.
    EXPECT_EQ(sqlite3_exec(back, row, nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(back);
    sqlite3_close(back);
  }

  // PostgreSQL has no sum over booleans, hence the CASE; in MariaDB || is by default a logical OR,
  // hence concat. Both give the same total:dumped:changed text.
  const std::string names =
      "SELECT " +
      std::string(
          GetParam() == db::Dialect::kPostgres
              ? "count(*) || ':' || sum(CASE WHEN f_name = 'dumped-' || f_id THEN 1 ELSE 0 "
                "END) || ':' || sum(CASE WHEN f_name = 'changed-' || f_id THEN 1 ELSE 0 END)"
              : "concat(count(*), ':', sum(f_name = concat('dumped-', f_id)), ':', "
                "sum(f_name = concat('changed-', f_id)))") +
      " FROM t_tag";
  const std::string as_dumped = std::to_string(rows) + ":" + std::to_string(rows) + ":0";
  const std::string as_changed = std::to_string(rows) + ":0:" + std::to_string(rows);
  // Inserts 1000 rows a statement: for 5000 rows, i takes 1, 1001, up to 4001, and k <= rows cuts
  // a short last batch. The 'seed-' names match neither state until the first UPDATE renames them.
  for (int64_t i = 1; i <= rows; i += 1000) {
    std::string values;
    for (int64_t k = i; k < i + 1000 && k <= rows; ++k) {
      values += (values.empty() ? "(" : ", (") + std::to_string(k) + ", 'seed-" +
                std::to_string(k) + "', 1, 1, 1, 1, 0)";
    }
    exec(
        "INSERT INTO t_tag (f_id, f_name, f_module, f_site_id, f_created_at, f_updated_at, "
        "f_deleted_at) VALUES " +
        values);
  }
  int restored = 0;
  // The -1 round goes first and leaves the server running for the 0 ms round; the other five are
  // the kills printed at the end.
  for (int delay_ms : {-1, 0, 10, 60, 250, 1000}) {
    SCOPED_TRACE("kill after " + std::to_string(delay_ms) + " ms");
    exec(GetParam() == db::Dialect::kPostgres
             ? "UPDATE t_tag SET f_name = 'changed-' || f_id"
             : "UPDATE t_tag SET f_name = concat('changed-', f_id)");
    if (delay_ms < 0) {
      // Unkilled: an answered success means the table is wholly restored, a refusal that it is
      // untouched.
      auto res = server->Post("/v1/backups/restore", R"({"id":77})", json);
      const std::string state = db_text(names);
      EXPECT_EQ(state, res.status == 200 ? as_dumped : as_changed) << res.body;
      continue;
    }
    std::thread restore([&] {
      server->Post("/v1/backups/restore", R"({"id":77})", json);  // may never answer
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    server->Signal(SIGKILL);
    restore.join();
    ASSERT_TRUE(server->Wait().has_value());
    // The engine ends the dead client's session; its transaction is rolled back or committed.
    std::string state;
    // Up to 100 tries 100 ms apart give the engine about ten seconds to finish with the dead
    // session. If no whole state shows up, the last text read goes into the failure message.
    for (int tries = 0; tries < 100; ++tries) {
      state = db_text(names);
      if (state == as_dumped || state == as_changed) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(state == as_dumped || state == as_changed) << state;
    // The unkilled round has left by continue, so this counts killed rounds only.
    if (state == as_dumped) ++restored;
    server = std::make_unique<ServerProcess>(ServerProcess::Start(dir, cfg));
    auto tags = server->Get("/v1/tag/list?site_id=1&module=1&limit=1", {Bearer(token)});
    EXPECT_EQ(tags.status, 200) << tags.body;
  }
  std::printf("restores killed on %s: 5, finished before the kill: %d, rows: %lld\n",
              lr::testing::EngineName(GetParam()).c_str(), restored, static_cast<long long>(rows));
}

// SQLite has its own case above, with a dump the server made.

INSTANTIATE_TEST_SUITE_P(Engines, CrashRestoreEngineTest,
                         ::testing::ValuesIn(lr::testing::ServerEngines()),
                         lr::testing::EngineNamer());

}  // namespace
}  // namespace lr::e2e
