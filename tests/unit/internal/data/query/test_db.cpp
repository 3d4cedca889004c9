/*
 * Gives each TestDb its own migrated database on the engine of the running case. EngineCase's
 * constructor stores the engine in a thread-local, TestDb's default constructor reads it, and
 * EngineCase's destructor sets it back to SQLite. A TestDb opens its handle with a log sink that
 * counts statements and keeps their text. Seed, Raw and Int clear that log once they succeed, so a
 * test counts only what it runs afterwards. Failures in preparing or reading the database are
 * thrown as std::runtime_error.
 */
#include "tests/unit/internal/data/query/test_db.h"

#include <gtest/gtest.h>

#include <array>

#include "internal/data/migrate/migrate.h"
#include "internal/model/admin.h"
#include "internal/model/admin_login_record.h"
#include "internal/model/site.h"
#include "internal/model/template.h"
#include "internal/model/token.h"
#include "internal/model/video.h"

namespace lr::query::testing {

namespace {
// Each thread has its own copy, so a TestDb made by default on another thread gets SQLite whatever
// the case's engine.
thread_local db::Dialect current_engine = db::Dialect::kSqlite;
}  // namespace

db::Dialect CurrentEngine() {
  return current_engine;
}

EngineCase::EngineCase() {
  // Runs before the fixture's members, so the TestDb members use the case's engine.
  current_engine = GetParam();
}

// The derived fixture's members are already destroyed when this runs.
EngineCase::~EngineCase() {
  current_engine = db::Dialect::kSqlite;
}

void EngineCase::SetUp() {
  // The text is the reason shown for the skip; empty means the engine is available.
  const std::string missing = lr::testing::MissingEngine(GetParam());
  if (!missing.empty()) GTEST_SKIP() << missing;
}

TestDb::TestDb() : TestDb(CurrentEngine()) {}

TestDb::TestDb(db::Dialect dialect)
    // Without a server the case is skipped in SetUp; until then a SQLite stand-in keeps the
    // fixture's members valid.
    : dialect_(lr::testing::MissingEngine(dialect).empty() ? dialect : db::Dialect::kSqlite) {
  dialect = dialect_;
  engine_ = std::make_unique<lr::testing::EngineDb>(dialect);
  if (!engine_->ok()) throw std::runtime_error("no test database");

  db::StatementLog::Options log;
  log.level = db::StatementLog::Level::kInfo;
  // Captures shared pointers instead of this, so a handle kept through shared() can still log
  // after the TestDb is gone.
  log.sink = [count = count_, mu = mu_, lines = lines_](std::string_view text) {
    ++*count;
    std::lock_guard<std::mutex> lock(*mu);
    lines->emplace_back(text);
  };
  db::Options options = engine_->Options(4);
  options.dialect = dialect;
  handle_ = db::Handle::Open(options, std::make_shared<const db::StatementLog>(std::move(log)));

  auto lease = handle_->Acquire(Ctx::Background());
  if (!lease.ok()) throw std::runtime_error(lease.error().message());
  const std::array<const model::TableInfo*, 7> tables = {&model::TableOf<model::TestItem>(),
                                                         &model::TableOf<model::Admin>(),
                                                         &model::TableOf<model::AdminLoginRecord>(),
                                                         &model::TableOf<model::Site>(),
                                                         &model::TableOf<model::Template>(),
                                                         &model::TableOf<model::Token>(),
                                                         &model::TableOf<model::Video>()};
  if (Error e = migrate::Migrate(**lease, dialect, tables)) {
    throw std::runtime_error("migrate: " + e.message());
  }
}

TestDb::~TestDb() {
  // Every connection goes back before the server database is dropped.
  handle_.reset();
  // When the constructor throws, this destructor does not run; the members' declaration order,
  // with handle_ last, then gives the same sequence.
  engine_.reset();
}

// Returns a copy made under the lock, so the caller can walk it while further statements are
// logged.
std::vector<std::string> TestDb::sql() const {
  std::lock_guard<std::mutex> lock(*mu_);
  return *lines_;
}

void TestDb::Reset() {
  std::lock_guard<std::mutex> lock(*mu_);
  lines_->clear();
  *count_ = 0;
}

// Inserts one row per statement, so keys rise in the order of the names. A deletion time of 0
// makes the rows live, and a name repeated among live rows breaks the unique index and throws.
void TestDb::Seed(const std::vector<std::string>& names, int64_t site_id) {
  for (const auto& n : names) {
    auto r = handle_->Exec(Ctx::Background(),
                           "INSERT INTO t_test_item (f_name, f_status, f_hits, f_note, f_site_id, "
                           "f_created_at, f_updated_at, f_deleted_at) VALUES (?, 1, 0, '', ?, 100, "
                           "100, 0)",
                           {db::Value{n}, db::Value{site_id}});
    if (!r.ok()) throw std::runtime_error(r.error().message());
  }
  Reset();
}

void TestDb::Raw(const std::string& sql) {
  auto r = handle_->Exec(Ctx::Background(), sql, std::span<const db::Value>());
  if (!r.ok()) throw std::runtime_error(r.error().message());
  Reset();
}

// Returns -1 for no row, a NULL or text that is no number, so a stored -1 looks the same. It also
// clears the log: read statements() first.
int64_t TestDb::Int(const std::string& sql) {
  auto r = handle_->Query(Ctx::Background(), sql, std::span<const db::Value>());
  if (!r.ok()) throw std::runtime_error(r.error().message());
  Reset();
  if (r->rows.empty() || r->rows[0].empty()) return -1;
  if (const auto* n = std::get_if<int64_t>(&r->rows[0][0])) return *n;
  // A sum comes back as a decimal's text on some engines.
  if (const auto* s = std::get_if<std::string>(&r->rows[0][0])) {
    // stoll stops at the decimal point, so "23.00" gives 23; text without leading digits or out of
    // range throws, and falls through to -1.
    try {
      return std::stoll(*s);
    } catch (...) {
    }
  }
  if (const auto* d = std::get_if<double>(&r->rows[0][0])) return static_cast<int64_t>(*d);
  return -1;
}

}  // namespace lr::query::testing
