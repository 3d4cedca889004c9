/*
 * Checks which statements the log writes at each level and what its lines may contain. The fixture
 * opens a handle on a real database file and gives its log two substitutes: a sink that collects
 * lines in memory and a clock that moves only as the test says. The tests run statements through
 * the handle, then count and search the collected lines. A test that wants a slow statement sets
 * step_ms_ after Open, which puts it back to zero.
 */
#include "common/db/statement_log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "common/db/handle.h"
#include "tests/unit/common/db/temp_folder.h"

namespace lr::db {
namespace {

using namespace std::chrono_literals;
using Level = StatementLog::Level;

// The whole word has to match, so 'infos' is not read as 'info'. An empty or unknown word falls
// back to kWarn instead of failing.
TEST(StatementLogLevel, WordsAreReadWithoutRegardToCase) {
  const std::pair<const char*, Level> cases[] = {
      {"info", Level::kInfo},     {"INFO", Level::kInfo},   {"Info", Level::kInfo},
      {"error", Level::kError},   {"ERROR", Level::kError}, {"silent", Level::kSilent},
      {"Silent", Level::kSilent}, {"", Level::kWarn},       {"warn", Level::kWarn},
      {"debug", Level::kWarn},    {"infos", Level::kWarn},
  };
  for (const auto& [word, level] : cases) {
    EXPECT_EQ(StatementLog::LevelFromWord(word), level) << word;
  }
}

// A handle over a real file whose statement log writes into lines_, with a clock that advances
// by step_ms_ on every reading.
class StatementLogTest : public ::testing::Test {
 protected:
  // May be called repeatedly within a test on the same file, hence IF NOT EXISTS. At kInfo the
  // CREATE TABLE is logged too, so the lines are cleared last and the caller starts from none.
  std::shared_ptr<Handle> Open(Level level) {
    StatementLog::Options o;
    o.level = level;
    o.sink = [this](std::string_view text) {
      std::lock_guard<std::mutex> lock(mu_);
      lines_.emplace_back(text);
    };
    o.steady_now = [this] {
      // Every reading first adds the step. With a step of 250, two readings in a row lie 250 ms
      // apart; with 0 the clock stands still and no statement can look slow, however loaded the
      // machine is.
      return std::chrono::steady_clock::time_point() +
             std::chrono::milliseconds(clock_ms_ += step_ms_.load());
    };
    Options db;
    db.db_name = dir_.File("log.db");
    auto h = Handle::Open(db, std::make_shared<const StatementLog>(std::move(o)));
    step_ms_ = 0;
    EXPECT_TRUE(h->Exec(Ctx(),
                        "CREATE TABLE IF NOT EXISTS t_admin (f_username TEXT UNIQUE, f_password)",
                        {})
                    .ok());
    lines_.clear();
    return h;
  }
  std::string All() {
    std::lock_guard<std::mutex> lock(mu_);
    std::string out;
    // Joined without a separator, so a line break found in the result was written by the log
    // itself.
    for (auto& l : lines_) out += l;
    return out;
  }
  size_t Count() {
    std::lock_guard<std::mutex> lock(mu_);
    return lines_.size();
  }

  lr::testing::TempFolder dir_;
  std::mutex mu_;
  std::vector<std::string> lines_;
  std::atomic<int64_t> clock_ms_{0};
  std::atomic<int64_t> step_ms_{0};
};

TEST_F(StatementLogTest, LevelChoosesWhichStatementsAreWritten) {
  struct Case {
    Level level;
    bool ok_fast, failed, not_found, slow;
  };
  // A missing record counts as a failure, so kError still writes it, while slowness alone is
  // reported at kWarn and kInfo only.
  const Case cases[] = {
      {Level::kInfo, true, true, true, true},
      {Level::kWarn, false, true, true, true},
      {Level::kError, false, true, true, false},
      {Level::kSilent, false, false, false, false},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(static_cast<int>(tc.level));
    auto h = Open(tc.level);
    const Ctx ctx;

    // Cleared before each probe, so that Count covers the one statement that follows.
    lines_.clear();
    (void)h->Query(ctx, "SELECT 1", {});
    EXPECT_EQ(Count(), tc.ok_fast ? 1u : 0u) << "fast";

    lines_.clear();
    (void)h->Query(ctx, "SELECT * FROM t_missing", {});
    EXPECT_EQ(Count(), tc.failed ? 1u : 0u) << "failed";
    if (tc.failed) {
      EXPECT_NE(All().find("no such table: t_missing"), std::string::npos);
    }

    lines_.clear();
    (void)h->QueryRow(ctx, "SELECT f_username FROM t_admin WHERE f_username = ?",
                      {Value(std::string("nobody"))});
    EXPECT_EQ(Count(), tc.not_found ? 1u : 0u) << "not found";
    if (tc.not_found) {
      EXPECT_NE(All().find("record not found"), std::string::npos);
    }

    lines_.clear();
    step_ms_ = 250;  // every statement now takes 250 ms
    (void)h->Query(ctx, "SELECT 2", {});
    step_ms_ = 0;
    EXPECT_EQ(Count(), tc.slow ? 1u : 0u) << "slow";
    // At kInfo the slow statement is only counted, since a fast one would be written there as
    // well.
    if (tc.slow && tc.level == Level::kWarn) {
      EXPECT_NE(All().find("SLOW SQL >= 200ms"), std::string::npos);
    }
  }
}

TEST_F(StatementLogTest, LinesShowTheTextAndRowCountButNeverTheValues) {
  auto h = Open(Level::kInfo);
  const Ctx ctx;
  const std::string secret = "s3cr3t-Pa55";
  ASSERT_TRUE(h->Exec(ctx, "INSERT INTO t_admin (f_username, f_password) VALUES (?, ?)",
                      {Value(std::string("admin")), Value(secret)})
                  .ok());
  // A failing statement with the secret bound: its failure text is logged, the value is not.
  ASSERT_FALSE(h->Exec(ctx, "INSERT INTO t_admin (f_username, f_password) VALUES (?, ?)",
                       {Value(std::string("admin")), Value(secret)})
                   .ok());
  ASSERT_TRUE(
      h->Query(ctx, "SELECT f_username FROM t_admin WHERE f_password = ?", {Value(secret)}).ok());
  ASSERT_TRUE(h->Transaction(ctx, [&](Executor& tx) {
                 // The new password contains the old one, so the single search for secret below
                 // would find either of them.
                 auto r = tx.Exec(ctx, "UPDATE t_admin SET f_password = ? WHERE f_username = ?",
                                  {Value(secret + "2"), Value(std::string("admin"))});
                 return r.ok() ? Error() : r.error();
               }).ok());

  const std::string all = All();
  EXPECT_EQ(all.find(secret), std::string::npos) << all;
  // Searched with its quotes, because the bare word is part of the table name t_admin and so
  // appears in the statements' own text.
  EXPECT_EQ(all.find("'admin'"), std::string::npos) << all;
  // The line break right after the closing bracket shows that nothing, such as the bound values,
  // follows the text.
  EXPECT_NE(all.find("[rows:1] INSERT INTO t_admin (f_username, f_password) VALUES (?, ?)\n"),
            std::string::npos)
      << all;
  EXPECT_NE(all.find("UNIQUE constraint failed: t_admin.f_username\n"), std::string::npos) << all;
  EXPECT_NE(all.find("[rows:1] UPDATE t_admin SET f_password = ? WHERE f_username = ?\n"),
            std::string::npos)
      << all;
  // The two inserts, the select and the update. Opening and committing the transaction add no
  // lines of their own.
  EXPECT_EQ(Count(), 4u);
}

// A statement built from a long list, slow or failing, writes a line of a few KiB that names
// its whole length, not the megabyte of its text.
TEST_F(StatementLogTest, LongStatementsAreCutInEveryLine) {
  // At kWarn a fast success writes nothing, so just the failed and the slow statement leave a
  // line.
  auto h = Open(Level::kWarn);
  std::string values;
  // The first '(?)' takes 3 bytes and each of the other 39,999 takes 5, which makes 199,998 bytes
  // of placeholders.
  for (int i = 0; i < 40'000; ++i) values += i ? ", (?)" : "(?)";
  const std::string insert = "INSERT INTO t_nowhere (f_username) VALUES " + values;
  std::vector<Value> args;
  for (int i = 0; i < 40'000; ++i) args.emplace_back(std::string("u") + std::to_string(i));
  // A failed statement.
  ASSERT_FALSE(h->Exec(Ctx(), insert, args).ok());
  // A slow one.
  step_ms_ = 500;
  // The 200,000 spaces make the text long without changing what it selects, so the statement
  // succeeds and is logged only for being slow.
  ASSERT_TRUE(h->Query(Ctx(),
                       "SELECT 1 WHERE 1 IN " + std::string("(") + std::string(200'000, ' ') + "1)",
                       {})
                  .ok());
  ASSERT_EQ(Count(), 2u);
  // Taken after the call to Count, which locks the same mutex; a std::mutex must not be locked
  // twice by one thread.
  std::lock_guard<std::mutex> lock(mu_);
  for (const std::string& line : lines_) {
    EXPECT_LT(line.size(), 5'000u) << line.substr(0, 200);
  }
  EXPECT_NE(lines_[0].find("no such table: t_nowhere"), std::string::npos)
      << lines_[0].substr(0, 200);
  // The number is the length of the whole statement, not of the part that was kept, so a reader
  // can tell how much was cut.
  EXPECT_NE(lines_[0].find("(" + std::to_string(insert.size()) + " bytes)"), std::string::npos);
  EXPECT_NE(lines_[1].find("SLOW SQL"), std::string::npos);
}

}  // namespace
}  // namespace lr::db
