// A fresh database for the query tests on the engine of the running case: the real pool and
// driver, the tables created by the real migration, and a statement log that counts what
// reaches the driver. The suites run once per engine (EngineCase); an engine without a server
// in this run is skipped.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/db/handle.h"
#include "internal/data/query/query.h"
#include "tests/unit/internal/data/query/test_item.h"
#include "tests/unit/support/test_engines.h"

namespace lr::query::testing {

// The engine of the case being run (SQLite outside an EngineCase).
db::Dialect CurrentEngine();

// Base of every query suite: names the case's engine for the TestDb objects it makes, and skips
// the case when the run has no server for it. Fixtures that override SetUp call this one first
// and return when IsSkipped().
class EngineCase : public ::testing::TestWithParam<db::Dialect> {
 protected:
  EngineCase();
  ~EngineCase() override;
  void SetUp() override;
  db::Dialect engine() const { return GetParam(); }
};

class TestDb {
 public:
  TestDb();
  explicit TestDb(db::Dialect dialect);
  ~TestDb();
  TestDb(const TestDb&) = delete;
  TestDb& operator=(const TestDb&) = delete;

  db::Handle& handle() { return *handle_; }
  const std::shared_ptr<db::Handle>& shared() { return handle_; }
  Query Q() { return Use(*handle_); }
  TestItemDesc Items() { return TestItemDesc(Handle(*handle_)); }

  // Statements the driver ran since the last Reset (placeholders only, as logged).
  int64_t statements() const { return count_->load(); }
  std::vector<std::string> sql() const;
  void Reset();

  // Inserts items named by the given names, with the given site, through plain SQL.
  void Seed(const std::vector<std::string>& names, int64_t site_id = 1);
  // Runs raw SQL that takes no values.
  void Raw(const std::string& sql);
  // One integer read with raw SQL.
  int64_t Int(const std::string& sql);

  db::Dialect dialect() const { return dialect_; }

 private:
  db::Dialect dialect_;
  std::unique_ptr<lr::testing::EngineDb> engine_;
  std::shared_ptr<std::atomic<int64_t>> count_ = std::make_shared<std::atomic<int64_t>>(0);
  std::shared_ptr<std::mutex> mu_ = std::make_shared<std::mutex>();
  std::shared_ptr<std::vector<std::string>> lines_ = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<db::Handle> handle_;
};

}  // namespace lr::query::testing
