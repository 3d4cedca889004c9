#include "common/db/sqlite_conn.h"

#include <chrono>
#include <thread>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "common/db/one_per_file.h"
#include "common/db/sqlite_long_like.h"

namespace lr::db {
namespace {

// Pages in the write-ahead log past which a commit checkpoints it: SQLite's own default.
constexpr int64_t kCheckpointPages = 1000;
// And the log holds at least this many commits of the last one's size first. A checkpoint copies
// each page once however many commits wrote it; commits past the bound above (a batch of counts
// rewrites the same index pages every time) would otherwise have each of their pages copied once
// per commit, every copy a stall before the next batch.
constexpr int64_t kCommitsPerCheckpoint = 8;

// Engine steps between two looks at the deadline: a look is a clock read, far cheaper than the
// thousand steps.
constexpr int kProgressSteps = 1000;

ErrCategory CategoryOf(int extended_rc) {
  switch (extended_rc) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
      return ErrCategory::kUniqueViolation;
    default:
      break;
  }
  switch (extended_rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return ErrCategory::kBusy;
    // disk full, an I/O failure, out of memory, a file that cannot be opened
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_NOMEM:
    case SQLITE_CANTOPEN:
      return ErrCategory::kUnavailable;
    default:
      return ErrCategory::kOther;
  }
}

// Failures after which the connection is not trusted again.
bool Fatal(int rc) {
  switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_NOMEM:
      return true;
    default:
      return false;
  }
}

// True when the first word of the statement is INSERT or REPLACE: only those report the key
// the database gave the new row.
bool Inserts(std::string_view sql) {
  size_t i = 0;
  while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
  auto starts = [&](std::string_view word) {
    if (sql.size() - i < word.size()) return false;
    for (size_t k = 0; k < word.size(); ++k) {
      if (std::toupper(static_cast<unsigned char>(sql[i + k])) != word[k]) return false;
    }
    return true;
  };
  return starts("INSERT") || starts("REPLACE");
}

bool ValidName(std::string_view name) {
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

bool OnlySpace(const char* p, const char* end) {
  for (; p && p < end; ++p) {
    if (!std::isspace(static_cast<unsigned char>(*p))) return false;
  }
  return true;
}

// Before the library starts: its memory statistics take one process-wide lock on every
// allocation of every connection, and nothing here reads them. Connections are opened without
// the library's own mutex (each is used by one thread at a time), so nothing else is shared.
void StartLibrary() {
  static const bool started = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);  // refused once started elsewhere: harmless
    return sqlite3_initialize() == SQLITE_OK;
  }();
  (void)started;
}

}  // namespace

Result<std::unique_ptr<Conn>> SqliteConn::Open(const std::string& path,
                                               std::chrono::milliseconds busy_timeout) {
  if (path.empty()) return Error::Plain("sqlite: the database file name is empty");
  StartLibrary();
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(path.c_str(), &raw,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string text = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    sqlite3_close_v2(raw);
    return Error::Plain(std::move(text), CategoryOf(rc));
  }
  sqlite3_extended_result_codes(raw, 1);
  if (!RegisterSqliteLongLike(raw)) {
    std::string text = sqlite3_errmsg(raw);
    sqlite3_close_v2(raw);
    return Error::Plain("sqlite: " + text);
  }
  sqlite3_busy_timeout(raw, static_cast<int>(busy_timeout.count()));
  std::unique_ptr<SqliteConn> conn(new SqliteConn(raw, busy_timeout));
  // WAL lets readers go on while one writer works; the pragma answers the mode it ended in.
  // Connections opened at once on a new file can meet each other switching the mode, and SQLite
  // then reports busy without waiting: try again within the busy time-out.
  const auto give_up = std::chrono::steady_clock::now() + busy_timeout;
  for (;;) {
    auto mode = conn->Query("PRAGMA journal_mode=WAL", {});
    if (mode.ok()) break;
    if (mode.error().category() != ErrCategory::kBusy ||
        std::chrono::steady_clock::now() >= give_up) {
      return mode.TakeError();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Given only now: the mode switch above needs no turn, and waiting for one there would stall
  // a writer's thread that opens a second connection.
  if (const char* file = sqlite3_db_filename(raw, "main"); file != nullptr && *file != '\0') {
    conn->gate_ = SqliteWriteGate::For(file);
    sqlite3_wal_hook(raw, &SqliteConn::Committed, conn.get());  // in place of SQLite's own
    conn->versions_ = OnePerFile<TableVersions>(file);
    sqlite3_update_hook(raw, &SqliteConn::RowChanged, conn.get());
    sqlite3_set_authorizer(raw, &SqliteConn::Authorize, conn.get());
  }
  return std::unique_ptr<Conn>(std::move(conn));
}

SqliteConn::~SqliteConn() {
  for (Cached& c : lru_) sqlite3_finalize(c.stmt);
  sqlite3_close_v2(db_);  // rolls back what was left open
  if (writing_) gate_->Leave();
}

Error SqliteConn::TurnFor(sqlite3_stmt* stmt) {
  if (sqlite3_stmt_readonly(stmt) != 0) return {};
  Error e = TakeTurn();
  if (e) Done(stmt);
  return e;
}

Error SqliteConn::TakeTurn() {
  if (!gate_ || writing_) return {};
  auto until = std::chrono::steady_clock::now() + busy_timeout_;
  const bool deadline_first = deadline_ && *deadline_ < until;
  if (deadline_first) until = *deadline_;
  if (!gate_->Enter(until)) {
    if (deadline_first) return DeadlineExceeded();
    return Error::Plain(sqlite3_errstr(SQLITE_BUSY), ErrCategory::kBusy);
  }
  writing_ = true;
  return {};
}

int SqliteConn::Committed(void* self, sqlite3* db, const char* schema, int wal_pages) {
  auto* conn = static_cast<SqliteConn*>(self);
  conn->SettleTurn();
  const int before = conn->gate_->SwapLogPages(wal_pages);
  const int64_t own = wal_pages > before ? wal_pages - before : wal_pages;  // or it started over
  if (wal_pages >= std::max(kCheckpointPages, kCommitsPerCheckpoint * own)) {
    sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  }
  return SQLITE_OK;
}

void SqliteConn::SettleTurn() {
  if (sqlite3_get_autocommit(db_) == 0) return;
  // Committed or rolled back: either way a reader now sees what the tables hold.
  for (const std::string& table : changed_) versions_->Bump(table);
  changed_.clear();
  if (writing_) {
    writing_ = false;
    gate_->Leave();
  }
}

void SqliteConn::RowChanged(void* self, int, const char* schema, const char* table, long long) {
  if (schema != nullptr && std::strcmp(schema, "main") == 0) {
    static_cast<SqliteConn*>(self)->Changed(table);
  }
}

int SqliteConn::Authorize(void* self, int action, const char* a1, const char* a2, const char* a3,
                          const char*) {
  auto* conn = static_cast<SqliteConn*>(self);
  auto in_main = [](const char* schema) {
    return schema != nullptr && std::strcmp(schema, "main") == 0;
  };
  // A drop asks for the drop, then for deleting from the object dropped: that second question
  // must be answered OK, or the drop would be skipped.
  const bool part_of_drop = action == SQLITE_DELETE && a1 != nullptr && conn->dropping_ == a1;
  conn->dropping_.clear();
  switch (action) {
    case SQLITE_DELETE:
      // A DELETE without WHERE would empty the table at once, telling no row to RowChanged;
      // IGNORE keeps the delete and makes it go row by row. Not for the schema's own tables,
      // which drops delete from, nor for the object a drop drops: IGNORE would skip the drop.
      if (!part_of_drop && in_main(a3) && a1 != nullptr && std::strncmp(a1, "sqlite_", 7) != 0) {
        return SQLITE_IGNORE;
      }
      break;
    case SQLITE_DROP_TABLE:   // a1 the table, a3 the schema
    case SQLITE_DROP_VTABLE:  // the same, a2 the module
      if (in_main(a3) && a1 != nullptr) conn->Changed(a1);
      [[fallthrough]];
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_TEMP_VIEW:
      if (a1 != nullptr) conn->dropping_ = a1;
      break;
    case SQLITE_ALTER_TABLE:  // a1 the schema, a2 the table
      if (in_main(a1) && a2 != nullptr) conn->Changed(a2);
      break;
    default:
      break;
  }
  return SQLITE_OK;
}

void SqliteConn::Changed(const char* table) {
  if (table == nullptr) return;
  for (const std::string& t : changed_) {
    if (t == table) return;
  }
  changed_.emplace_back(table);
}

Error SqliteConn::Failure(int rc) {
  if (rc == SQLITE_INTERRUPT && cut_) {
    cut_ = false;
    broken_ = true;
    return DeadlineExceeded();
  }
  if (Fatal(rc)) broken_ = true;
  const int extended = sqlite3_extended_errcode(db_);
  return Error::Plain(sqlite3_errmsg(db_), CategoryOf(extended != SQLITE_OK ? extended : rc));
}

Result<sqlite3_stmt*> SqliteConn::Prepare(std::string_view sql) {
  if (auto it = by_sql_.find(sql); it != by_sql_.end()) {
    lru_.splice(lru_.begin(), lru_, it->second);
    return it->second->stmt;
  }
  if (sql.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
    return Error::Plain("sqlite: statement too long");
  }
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                    SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
  if (rc != SQLITE_OK) {
    Error e = Failure(rc);
    sqlite3_finalize(stmt);
    return e;
  }
  if (stmt == nullptr) return Error::Plain("sqlite: empty statement");
  if (!OnlySpace(tail, sql.data() + sql.size())) {
    sqlite3_finalize(stmt);
    return Error::Plain("sqlite: one statement per call");
  }
  lru_.push_front(Cached{std::string(sql), stmt, {}, -1});
  by_sql_.emplace(lru_.front().sql, lru_.begin());
  if (lru_.size() > kStatementCacheSize) {
    by_sql_.erase(lru_.back().sql);
    sqlite3_finalize(lru_.back().stmt);
    lru_.pop_back();
  }
  return stmt;
}

Error SqliteConn::Bind(sqlite3_stmt* stmt, std::span<const Value> args) {
  const int want = sqlite3_bind_parameter_count(stmt);
  if (static_cast<size_t>(want) != args.size()) {
    return Error::Plain("sqlite: the statement takes " + std::to_string(want) + " values, got " +
                        std::to_string(args.size()));
  }
  for (size_t i = 0; i < args.size(); ++i) {
    const int at = static_cast<int>(i) + 1;
    int rc = SQLITE_OK;
    if (const auto* n = std::get_if<int64_t>(&args[i])) {
      rc = sqlite3_bind_int64(stmt, at, *n);
    } else if (const auto* d = std::get_if<double>(&args[i])) {
      rc = sqlite3_bind_double(stmt, at, *d);
    } else if (const auto* s = std::get_if<std::string>(&args[i])) {
      // The values outlive the statement's run; the bindings are cleared before returning.
      rc = sqlite3_bind_text64(stmt, at, s->data(), s->size(), SQLITE_STATIC, SQLITE_UTF8);
    } else {
      rc = sqlite3_bind_null(stmt, at);
    }
    if (rc != SQLITE_OK) return Failure(rc);
  }
  return {};
}

Result<sqlite3_stmt*> SqliteConn::PrepareBound(std::string_view sql, std::span<const Value> args) {
  auto stmt = Prepare(sql);
  if (!stmt.ok()) return stmt.TakeError();
  if (Error e = Bind(*stmt, args)) {
    Done(*stmt);
    return e;
  }
  return stmt;
}

void SqliteConn::Done(sqlite3_stmt* stmt) {
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  SettleTurn();
}

Result<ResultSet> SqliteConn::Query(std::string_view sql, std::span<const Value> args) {
  auto stmt = PrepareBound(sql, args);
  if (!stmt.ok()) return stmt.TakeError();
  sqlite3_stmt* s = *stmt;
  if (Error e = TurnFor(s)) return e;
  ResultSet out;
  // Columns are read after the first step: a statement prepared again there, because the
  // schema changed, may have other columns than before.
  int rc = sqlite3_step(s);
  const int n = sqlite3_column_count(s);
  // Prepare leaves the statement it hands out first in the cache. Its names change only when
  // SQLite prepares it again, which the re-preparation count tells.
  Cached& entry = lru_.front();
  const int prepared = sqlite3_stmt_status(s, SQLITE_STMTSTATUS_REPREPARE, 0);
  if (entry.stmt != s || entry.columns_at_prepare != prepared ||
      entry.columns.size() != static_cast<size_t>(n)) {
    std::vector<std::string> names;
    names.reserve(n);
    for (int c = 0; c < n; ++c) names.emplace_back(sqlite3_column_name(s, c));
    if (entry.stmt != s) {
      out.columns = std::move(names);
    } else {
      entry.columns = std::move(names);
      entry.columns_at_prepare = prepared;
    }
  }
  if (entry.stmt == s) out.columns = entry.columns;
  for (;; rc = sqlite3_step(s)) {
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      Error e = Failure(rc);
      Done(s);
      return e;
    }
    std::vector<Value>& row = out.rows.emplace_back();
    row.reserve(n);
    for (int c = 0; c < n; ++c) {
      switch (sqlite3_column_type(s, c)) {
        case SQLITE_INTEGER:
          row.emplace_back(static_cast<int64_t>(sqlite3_column_int64(s, c)));
          break;
        case SQLITE_FLOAT:
          row.emplace_back(sqlite3_column_double(s, c));
          break;
        case SQLITE_NULL:
          row.emplace_back(Null{});
          break;
        default: {  // text, and blobs as their bytes
          const auto* p = sqlite3_column_blob(s, c);
          const int len = sqlite3_column_bytes(s, c);
          row.emplace_back(std::string(static_cast<const char*>(p), p ? len : 0));
          break;
        }
      }
    }
  }
  Done(s);
  return out;
}

namespace {

// The statement's current row.
class StatementRow final : public RowView {
 public:
  StatementRow(sqlite3_stmt* stmt, size_t n) : stmt_(stmt), n_(n) {}
  size_t size() const override { return n_; }
  Kind kind(size_t i) const override {
    switch (sqlite3_column_type(stmt_, static_cast<int>(i))) {
      case SQLITE_INTEGER:
        return Kind::kInt;
      case SQLITE_FLOAT:
        return Kind::kReal;
      case SQLITE_NULL:
        return Kind::kNull;
      default:  // text, and blobs as their bytes
        return Kind::kText;
    }
  }
  int64_t Int(size_t i) const override { return sqlite3_column_int64(stmt_, static_cast<int>(i)); }
  double Real(size_t i) const override { return sqlite3_column_double(stmt_, static_cast<int>(i)); }
  std::string_view Text(size_t i) const override { return TextAt(static_cast<int>(i)); }
  void Cells(std::span<Cell> out) const override {
    // One statement call per column, then the value's own accessors, which skip the checks
    // every column call makes. The connection is used by one thread only, so the value needs
    // no protection.
    for (size_t i = 0; i < out.size(); ++i) {
      sqlite3_value* v = sqlite3_column_value(stmt_, static_cast<int>(i));
      Cell& cell = out[i];
      switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
          cell.kind = Kind::kInt;
          cell.integer = sqlite3_value_int64(v);
          break;
        case SQLITE_FLOAT:
          cell.kind = Kind::kReal;
          cell.real = sqlite3_value_double(v);
          break;
        case SQLITE_NULL:
          cell.kind = Kind::kNull;
          break;
        default: {
          cell.kind = Kind::kText;
          const auto* p = static_cast<const char*>(sqlite3_value_blob(v));
          const int len = sqlite3_value_bytes(v);
          cell.text = p ? std::string_view(p, static_cast<size_t>(len)) : std::string_view();
          break;
        }
      }
    }
  }

 private:
  std::string_view TextAt(int c) const {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, c));
    const int len = sqlite3_column_bytes(stmt_, c);
    return p ? std::string_view(p, static_cast<size_t>(len)) : std::string_view();
  }

  sqlite3_stmt* stmt_;
  size_t n_;
};

}  // namespace

Result<int64_t> SqliteConn::QueryEach(std::string_view sql, std::span<const Value> args,
                                      const RowFn& fn) {
  auto stmt = PrepareBound(sql, args);
  if (!stmt.ok()) return stmt.TakeError();
  sqlite3_stmt* s = *stmt;
  if (Error e = TurnFor(s)) return e;
  int64_t rows = 0;
  for (;;) {
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      Error e = Failure(rc);
      Done(s);
      return e;
    }
    ++rows;
    // The column count is read per row: a statement prepared again may have other columns.
    const StatementRow row(s, static_cast<size_t>(sqlite3_column_count(s)));
    try {
      fn(row);
    } catch (...) {
      Done(s);
      throw;
    }
  }
  Done(s);
  return rows;
}

Result<ExecResult> SqliteConn::Exec(std::string_view sql, std::span<const Value> args) {
  auto stmt = PrepareBound(sql, args);
  if (!stmt.ok()) return stmt.TakeError();
  sqlite3_stmt* s = *stmt;
  if (Error e = TurnFor(s)) return e;
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) {
    Error e = Failure(rc);
    Done(s);
    return e;
  }
  ExecResult out;
  out.rows_affected = sqlite3_changes64(db_);
  if (Inserts(sql) && out.rows_affected > 0) out.last_insert_id = sqlite3_last_insert_rowid(db_);
  Done(s);
  return out;
}

Error SqliteConn::Control(std::string_view sql) {
  auto r = Exec(sql, {});
  return r.ok() ? Error() : r.TakeError();
}

Error SqliteConn::Begin(bool write) {
  if (write) {
    if (Error e = TakeTurn()) return e;
  }
  return Control(write ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED");  // a failure settles the turn
}

Error SqliteConn::Commit() {
  return Control("COMMIT");
}

Error SqliteConn::Rollback() {
  // Some failures (a full disk, an interrupt) end the transaction by themselves.
  if (sqlite3_get_autocommit(db_)) {
    SettleTurn();
    return {};
  }
  return Control("ROLLBACK");
}

namespace {
// Savepoint names are unique per transaction, so their statements are not worth caching.
Error RunOnce(sqlite3* db, const std::string& sql) {
  char* msg = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg);
  if (rc == SQLITE_OK) return {};
  std::string text = msg ? msg : sqlite3_errstr(rc);
  sqlite3_free(msg);
  return Error::Plain(std::move(text), CategoryOf(sqlite3_extended_errcode(db)));
}
}  // namespace

Error SqliteConn::Savepoint(std::string_view name) {
  if (!ValidName(name)) return Error::Plain("sqlite: invalid savepoint name");
  Error e = RunOnce(db_, "SAVEPOINT " + std::string(name));
  SettleTurn();
  return e;
}

Error SqliteConn::ReleaseSavepoint(std::string_view name) {
  if (!ValidName(name)) return Error::Plain("sqlite: invalid savepoint name");
  Error e = RunOnce(db_, "RELEASE SAVEPOINT " + std::string(name));
  SettleTurn();  // releasing the outermost one ends a transaction SAVEPOINT began
  return e;
}

Error SqliteConn::RollbackToSavepoint(std::string_view name) {
  if (!ValidName(name)) return Error::Plain("sqlite: invalid savepoint name");
  Error e = RunOnce(db_, "ROLLBACK TO SAVEPOINT " + std::string(name));
  SettleTurn();
  return e;
}

Error SqliteConn::ExecScript(const std::string& script) {
  if (script.size() >= static_cast<size_t>(std::numeric_limits<int>::max())) {
    return Error::Plain("sqlite: script too long");
  }
  const char* at = script.c_str();
  const char* const end = at + script.size();
  while (at < end) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    // The length counts the terminator: SQLite copies a text that does not end in one, and the
    // rest of a script for each of its statements makes a restore quadratic.
    int rc = sqlite3_prepare_v2(db_, at, static_cast<int>(end - at) + 1, &stmt, &tail);
    if (rc != SQLITE_OK) {
      Error e = Failure(rc);
      sqlite3_finalize(stmt);
      return e;
    }
    if (stmt == nullptr && (tail == nullptr || tail <= at)) {
      // SQLite takes a NUL byte for the end of the text: what follows would never run.
      return Error::Plain("sqlite: NUL byte in the script at byte " +
                          std::to_string(at - script.c_str()));
    }
    at = tail != nullptr ? tail : end;
    if (stmt == nullptr) continue;  // blanks or a comment
    Error e = TurnFor(stmt);
    if (!e) {
      while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      }
      if (rc != SQLITE_DONE) e = Failure(rc);
    }
    sqlite3_finalize(stmt);
    SettleTurn();
    if (e) return e;
  }
  return {};
}

void SqliteConn::SetDeadline(std::optional<std::chrono::steady_clock::time_point> deadline) {
  deadline_ = deadline;
  cut_ = false;
  // Installed only while a deadline holds: statements without one pay nothing.
  if (deadline) {
    sqlite3_progress_handler(db_, kProgressSteps, &SqliteConn::Progress, this);
  } else {
    sqlite3_progress_handler(db_, 0, nullptr, nullptr);
  }
}

int SqliteConn::Progress(void* self) {
  auto* conn = static_cast<SqliteConn*>(self);
  if (!conn->deadline_ || std::chrono::steady_clock::now() < *conn->deadline_) return 0;
  conn->cut_ = true;
  return 1;
}

bool SqliteConn::Healthy() const {
  return !broken_ && sqlite3_get_autocommit(db_) != 0;
}

}  // namespace lr::db
