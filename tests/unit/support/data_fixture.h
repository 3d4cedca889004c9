// A real SQLite data layer in a temporary folder, made by the real start-up path, with the
// operations log captured. Repository and use-case suites use EngineFixture
// (tests/unit/support/engine_fixture.h) instead, which runs them on every engine.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/db/value.h"
#include "internal/data/data.h"
#include "tests/unit/common/db/temp_folder.h"

namespace lr::testing {

class DataFixture : public ::testing::Test {
 protected:
  // Opens both databases, migrates and seeds them (the super admin gets admin_password).
  void SetUpData(const std::string& admin_password = "wxyz.8076");

  // Raw statements on the main database.
  std::vector<std::vector<db::Value>> Rows(const std::string& sql,
                                           std::vector<db::Value> args = {});
  int64_t Int(const std::string& sql, std::vector<db::Value> args = {});
  void Exec(const std::string& sql, std::vector<db::Value> args = {});
  // True when a captured operations-log line holds the fragment.
  bool Logged(const std::string& fragment);

  TempFolder dir_;
  std::shared_ptr<data::Data> data_;
  // The main database's pool, as data.database gives it; set before SetUpData (0: the
  // configuration's zero, which keeps no connection idle). Two idle ones by default: on
  // PostgreSQL a new connection is a new server process, tens of milliseconds a statement.
  int max_idle_conns_ = 2;
  int max_open_conns_ = 0;
};

}  // namespace lr::testing
