// A value read from a table is answered again without reading only while the table's change
// count stays where it was when the read began; reads that may not be kept are never kept.
#include "internal/data/table_read_cache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace lr::data {
namespace {

class TableReadCacheTest : public ::testing::Test {
 protected:
  // A read of "row" that counts itself and answers the current value.
  Result<std::string> Read() {
    ++reads_;
    if (bump_during_read_) {
      bump_during_read_ = false;
      versions_->Bump("t");
    }
    if (fail_) return Error::Plain("unreadable");
    return value_;
  }
  Result<std::string> Get(const TableReadCache<std::string>& cache, const std::string& key,
                          bool in_tx = false) {
    return cache.Get(
        in_tx, key, [&] { return Read(); }, [&](const std::string& v) { return v != "skip"; });
  }

  std::shared_ptr<db::TableVersions> versions_ = std::make_shared<db::TableVersions>();
  // Kept far longer than a test runs, however slow the machine: only changes end a value here.
  static constexpr auto kLong = std::chrono::hours(1);
  TableReadCache<std::string> cache_{versions_, "t", 3, kLong};
  int reads_ = 0;
  std::string value_ = "one";
  bool fail_ = false;
  bool bump_during_read_ = false;  // once, as a commit while the read runs
};

TEST_F(TableReadCacheTest, AValueIsReadOnceUntilItsTableChangesAndNotWhenAnotherOneDoes) {
  EXPECT_EQ(*Get(cache_, "k"), "one");
  value_ = "two";  // changed with no count: only a kept value still answers "one"
  EXPECT_EQ(*Get(cache_, "k"), "one");
  EXPECT_EQ(reads_, 1);
  versions_->Bump("other");
  EXPECT_EQ(*Get(cache_, "k"), "one");
  EXPECT_EQ(reads_, 1);
  versions_->Bump("T");  // table names are compared without letter case
  EXPECT_EQ(*Get(cache_, "k"), "two");
  EXPECT_EQ(*Get(cache_, "k"), "two");
  EXPECT_EQ(reads_, 2);
}

TEST_F(TableReadCacheTest, WhatMayBeStaleOrWrongIsNeverKept) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool in_tx;
  };
  const std::vector<Case> cases = {
      {"a read inside a transaction", [] {}, true},
      {"a failed read", [this] { fail_ = true; }, false},
      {"a value the caller will not keep", [this] { value_ = "skip"; }, false},
      // A change committed while the read ran: what the read saw may be the old rows.
      {"a change during the read", [this] { bump_during_read_ = true; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableReadCache<std::string> cache(versions_, "t", 3, kLong);
    reads_ = 0;
    value_ = "one";
    fail_ = false;
    bump_during_read_ = false;
    c.arrange();
    IgnoreError(Get(cache, "k", c.in_tx).TakeError(), "the reads are counted");
    IgnoreError(Get(cache, "k", c.in_tx).TakeError(), "the reads are counted");
    EXPECT_EQ(reads_, 2);
  }
  // Nor anything without the table's change count (a server engine).
  TableReadCache<std::string> uncounted(nullptr, "t", 3, kLong);
  reads_ = 0;
  fail_ = false;
  value_ = "one";
  EXPECT_EQ(*Get(uncounted, "k"), "one");
  EXPECT_EQ(*Get(uncounted, "k"), "one");
  EXPECT_EQ(reads_, 2);
}

// A change another program writes into the file counts nowhere: it shows once the kept value
// is old enough to be read again.
TEST_F(TableReadCacheTest, AKeptValueIsReadAgainOnceItIsOld) {
  TableReadCache<std::string> cache(versions_, "t", 3, std::chrono::milliseconds(20));
  EXPECT_EQ(*Get(cache, "k"), "one");
  value_ = "two";
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(*Get(cache, "k"), "two");
  EXPECT_EQ(reads_, 2);
}

TEST_F(TableReadCacheTest, PastItsCapacityItStartsAfreshAndStillAnswersRight) {
  for (const std::string k : {"a", "b", "c"}) EXPECT_EQ(*Get(cache_, k), "one");
  EXPECT_EQ(reads_, 3);
  value_ = "two";
  EXPECT_EQ(*Get(cache_, "a"), "one");  // a kept one, at capacity
  EXPECT_EQ(reads_, 3);
  EXPECT_EQ(*Get(cache_, "d"), "two");  // one too many: the others go
  EXPECT_EQ(*Get(cache_, "a"), "two");
  EXPECT_EQ(reads_, 5);
}

}  // namespace
}  // namespace lr::data
