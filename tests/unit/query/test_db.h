// A temporary SQLite database for the query tests: a real file, the real pool and driver, the
// tables created by the real migration, and a statement log that counts what reaches the
// driver.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/db/handle.h"
#include "internal/data/gen/query/query.h"
#include "tests/unit/query/test_item.h"

namespace lr::query::testing {

class TestDb {
 public:
  TestDb();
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

  const std::string& path() const { return path_; }

 private:
  std::string dir_;
  std::string path_;
  std::shared_ptr<std::atomic<int64_t>> count_ = std::make_shared<std::atomic<int64_t>>(0);
  std::shared_ptr<std::mutex> mu_ = std::make_shared<std::mutex>();
  std::shared_ptr<std::vector<std::string>> lines_ = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<db::Handle> handle_;
};

}  // namespace lr::query::testing
