// The database engines a data-layer suite runs on, and a fresh database per test.
//
// SQLite is always there. PostgreSQL and MySQL/MariaDB take part when the environment names a
// server (scripts/dbservers.sh starts throw-away ones and sets these):
//   LR_TEST_PG_HOST, LR_TEST_PG_PORT, LR_TEST_PG_USER, LR_TEST_PG_PASSWORD, LR_TEST_PG_DB
//   LR_TEST_MYSQL_HOST, LR_TEST_MYSQL_PORT, LR_TEST_MYSQL_USER, LR_TEST_MYSQL_PASSWORD,
//   LR_TEST_MYSQL_DB
// The *_DB database is only used to create and drop one database of its own per test, so
// tests run in parallel without seeing each other's tables. Without a server, the engine's
// cases are skipped, not failed.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <ostream>

#include "common/db/connector.h"
#include "common/db/driver.h"
#include "common/db/handle.h"
#include "common/db/new_db.h"

namespace lr::db {
// Test names and failure messages show the engine by name.
inline void PrintTo(Dialect dialect, std::ostream* os) {
  *os << DialectName(dialect);
}
}  // namespace lr::db

namespace lr::testing {

// All three engines, for INSTANTIATE_TEST_SUITE_P.
const std::vector<db::Dialect>& AllEngines();
// The engines that run as servers (PostgreSQL, MySQL): the suites of several processes.
std::vector<db::Dialect> ServerEngines();

// "sqlite", "postgres" or "mysql", as the configuration names them.
std::string EngineName(db::Dialect dialect);

struct EngineNamer {
  std::string operator()(const ::testing::TestParamInfo<db::Dialect>& info) const {
    return EngineName(info.param);
  }
};

// Why the engine cannot be used in this run; empty when it can.
std::string MissingEngine(db::Dialect dialect);

// A new, empty database, removed when this goes away (the server drops it even while
// connections to it are still open).
class EngineDb {
 public:
  explicit EngineDb(db::Dialect dialect);
  ~EngineDb();
  EngineDb(const EngineDb&) = delete;
  EngineDb& operator=(const EngineDb&) = delete;

  // False when the database could not be made (a test failure has been added).
  bool ok() const { return ok_; }
  db::Dialect dialect() const { return dialect_; }

  // Driver options reaching the database, with the given pool limits.
  db::Options Options(int max_idle_conns = 2, int max_open_conns = 0) const;
  // The same as the configuration's data.database would give it.
  db::DBConfig Config() const;

  std::unique_ptr<db::Conn> Connect() const;
  std::shared_ptr<db::Handle> Open(int max_idle_conns = 2, int max_open_conns = 0) const;

  // A temporary folder of the test's own, for SQLite files beside the database.
  std::string File(const std::string& name) const;

 private:
  db::Dialect dialect_;
  bool ok_ = false;
  std::filesystem::path dir_;
  std::string name_;  // the server database; the SQLite file's path on SQLite
};

// A suite that runs once per engine. SetUp skips engines this run has no server for, and
// makes a fresh database otherwise; fixtures that override SetUp call it first and return
// when IsSkipped() or HasFatalFailure().
class EngineTest : public ::testing::TestWithParam<db::Dialect> {
 protected:
  void SetUp() override;
  db::Dialect dialect() const { return GetParam(); }
  EngineDb& engine() { return *engine_; }

  std::unique_ptr<EngineDb> engine_;
};

}  // namespace lr::testing

#define LR_ENGINE_SUITE(suite)                                                               \
  INSTANTIATE_TEST_SUITE_P(Engines, suite, ::testing::ValuesIn(::lr::testing::AllEngines()), \
                           ::lr::testing::EngineNamer())
