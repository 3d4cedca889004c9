// The base of every repository and use-case suite that runs on all three database engines: a
// data layer made by the real start-up (NewData: migration and seeds) on a database of the
// test's own, on the engine the test's parameter names, with the operations log captured.
//
//   class PlayLineTest : public lr::testing::EngineFixture {
//    protected:
//     void SetUp() override {
//       EngineFixture::SetUp();
//       if (IsSkipped() || HasFatalFailure()) return;
//       repo_ = data::NewSystemRepo(data_);
//     }
//   };
//   TEST_P(PlayLineTest, ...) { EXPECT_EQ(Int("SELECT COUNT(*) FROM t_play_line"), 0); }
//   LR_ENGINE_SUITE(PlayLineTest);   // .../sqlite, .../postgres, .../mysql
//
// SQLite always runs. PostgreSQL and MySQL/MariaDB run when LR_TEST_PG_* and LR_TEST_MYSQL_*
// name a server (see tests/unit/support/test_engines.h; scripts/dbservers.sh starts them);
// otherwise their cases are skipped, not failed. Every test starts from freshly migrated and
// seeded tables: the database is made for the test and dropped after it, so nothing one test
// writes, drops or alters is seen by the next. The backup catalogue is an SQLite file, as in
// production.
//
// Raw SQL in a test runs on every engine: use "?" placeholders and SQL the three share (no
// "||", no engine functions); Logged() fragments must not be one engine's wording.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/db/value.h"
#include "internal/data/data.h"
#include "tests/unit/support/test_engines.h"

namespace lr::testing {

class EngineFixture : public ::testing::TestWithParam<db::Dialect> {
 protected:
  // The super admin is seeded with this password.
  explicit EngineFixture(std::string admin_password = "wxyz.8076");
  ~EngineFixture() override;

  void SetUp() override;

  db::Dialect engine() const { return GetParam(); }

  // Raw statements on the main database.
  std::vector<std::vector<db::Value>> Rows(const std::string& sql,
                                           std::vector<db::Value> args = {});
  // The first cell as an integer (decimal text and floating values converted); 0 for no row.
  int64_t Int(const std::string& sql, std::vector<db::Value> args = {});
  // The first cell as text; "<none>" for no row, "<null>" for NULL.
  std::string Text(const std::string& sql, std::vector<db::Value> args = {});
  void Exec(const std::string& sql, std::vector<db::Value> args = {});
  // True when a captured operations-log line holds the fragment.
  bool Logged(const std::string& fragment) const;

  // Declared before data_: the database is dropped after every handle to it closed.
  std::unique_ptr<EngineDb> database_;
  std::shared_ptr<data::Data> data_;
  // The main database's pool, as data.database gives it; set before SetUp (0: the
  // configuration's zero, which keeps no connection idle). Two idle ones by default: on
  // PostgreSQL a new connection is a new server process, tens of milliseconds a statement.
  int max_idle_conns_ = 2;
  int max_open_conns_ = 0;

 private:
  const std::string admin_password_;
};

}  // namespace lr::testing
