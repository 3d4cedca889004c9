// kill -9 of the server while it restores a large backup, at a few points of the run: after a
// restart the database passes its integrity check, the restored table is wholly as before or
// wholly as after, and the server serves. LR_LOAD_LONG=1 restores a larger table.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness/main_db.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/token.h"

namespace lr::e2e {
namespace {

TEST(CrashRestoreTest, AKilledRestoreLeavesTheTableWhollyBeforeOrAfter) {
  const int64_t rows = std::getenv("LR_LOAD_LONG") != nullptr ? 200000 : 20000;
  Workdir dir;
  auto server = std::make_unique<ServerProcess>(ServerProcess::Start(dir));
  const std::string token = MakeOperatorToken(dir);
  const std::vector<std::pair<std::string, std::string>> json = {
      {"Content-Type", "application/json"}, Bearer(token)};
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
  const std::string id = list.body.substr(at + 6, list.body.find('"', at + 6) - at - 6);

  const std::string names =
      "SELECT count(*) || ':' || sum(f_name = 'dumped-' || f_id) || ':' || "
      "sum(f_name = 'changed-' || f_id) FROM t_tag";
  const std::string as_dumped = std::to_string(rows) + ":" + std::to_string(rows) + ":0";
  const std::string as_changed = std::to_string(rows) + ":0:" + std::to_string(rows);
  int restored = 0;
  for (int delay_ms : {0, 10, 60, 250, 1000, 3000}) {
    SCOPED_TRACE("kill after " + std::to_string(delay_ms) + " ms");
    MainDbRows(dir, "UPDATE t_tag SET f_name = 'changed-' || f_id");
    std::thread restore([&] {
      server->Post("/v1/backups/restore", "{\"id\":" + id + "}", json);  // may never answer
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    server->Signal(SIGKILL);
    restore.join();
    ASSERT_TRUE(server->Wait().has_value());

    EXPECT_EQ(MainDbText(dir, "PRAGMA integrity_check"), "ok");
    const std::string state = MainDbText(dir, names);
    EXPECT_TRUE(state == as_dumped || state == as_changed) << state;
    if (state == as_dumped) ++restored;

    server = std::make_unique<ServerProcess>(ServerProcess::Start(dir));
    auto tags = server->Get("/v1/tag/list?site_id=1&module=1&limit=1", {Bearer(token)});
    EXPECT_EQ(tags.status, 200) << tags.body;
  }
  std::printf("restores killed: 6, finished before the kill: %d, rows: %lld\n", restored,
              static_cast<long long>(rows));
}

}  // namespace
}  // namespace lr::e2e
