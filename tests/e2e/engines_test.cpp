// The real binary on each database engine: it starts, creates and seeds the tables, serves, and
// a second start against the same database adds nothing.
#include <gtest/gtest.h>

#include "tests/e2e/harness/engine_server.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/unit/support/test_engines.h"

namespace lr::e2e {
namespace {

class EnginesTest : public ::testing::TestWithParam<db::Dialect> {};

// A failed query or an empty result gives -1, which no COUNT can return, so the caller's
// comparison fails too instead of reading a row that is not there.
int64_t Count(db::Handle& handle, const std::string& sql) {
  auto rs = handle.Query(Ctx(), sql, {});
  EXPECT_TRUE(rs.ok()) << sql << ": " << rs.error().message();
  if (!rs.ok() || rs->rows.empty()) return -1;
  return std::get<int64_t>(rs->rows[0][0]);
}

TEST_P(EnginesTest, StartsMigratesSeedsAndASecondStartAddsNothing) {
  if (auto why = lr::testing::MissingEngine(GetParam()); !why.empty()) GTEST_SKIP() << why;
  lr::testing::EngineDb database(GetParam());
  ASSERT_TRUE(database.ok());

  Workdir dir;
  const ServerConfig cfg = OnEngineDb(database);

  // Opened once beside the servers, so the counts are read straight from the database and not
  // through the API.
  auto handle = database.Open();
  for (int start = 1; start <= 2; ++start) {
    auto server = ServerProcess::Start(dir, cfg);
    auto res = server.Get("/v1/admin/list?page=1&page_size=10");
    EXPECT_EQ(res.status, 401) << res.error << res.body << server.base_url();  // served
    // Each server has to stop cleanly before the counts are read and before the next one starts on
    // the same database.
    ASSERT_EQ(server.Stop(), 0) << server.Stderr();

    // The numbers are the same after both starts: seeding again would show 2 and 28 on the second.
    EXPECT_EQ(Count(*handle, "SELECT COUNT(*) FROM t_admin"), 1) << "start " << start;
    EXPECT_EQ(Count(*handle, "SELECT COUNT(*) FROM t_adv_position"), 14) << "start " << start;
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, EnginesTest, ::testing::ValuesIn(lr::testing::AllEngines()),
                         lr::testing::EngineNamer());

}  // namespace
}  // namespace lr::e2e
