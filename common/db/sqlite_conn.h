// One connection to an SQLite database file: WAL journal, a busy time-out, and a cache of
// prepared statements keyed by their SQL text.
#pragma once

#include <chrono>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/db/driver.h"
#include "common/db/sqlite_write_gate.h"
#include "common/db/table_versions.h"

struct sqlite3;
struct sqlite3_stmt;

namespace lr::db {

class SqliteConn final : public Conn {
 public:
  // Creates the file when missing. An empty path is refused: SQLite would give every connection
  // a private temporary database of its own.
  static Result<std::unique_ptr<Conn>> Open(const std::string& path,
                                            std::chrono::milliseconds busy_timeout);
  ~SqliteConn() override;

  Result<ResultSet> Query(std::string_view sql, std::span<const Value> args) override;
  Result<ExecResult> Exec(std::string_view sql, std::span<const Value> args) override;
  // Rows are read straight from the statement: no value is copied before fn takes it.
  Result<int64_t> QueryEach(std::string_view sql, std::span<const Value> args,
                            const RowFn& fn) override;
  Error Begin(bool write) override;
  Error Commit() override;
  Error Rollback() override;
  Error Savepoint(std::string_view name) override;
  Error ReleaseSavepoint(std::string_view name) override;
  Error RollbackToSavepoint(std::string_view name) override;
  // Statements of a script are prepared once each, in place, and never cached. A NUL byte
  // inside the text fails the script there.
  Error ExecScript(const std::string& script) override;
  // A connection that met a fatal failure, or is handed back with a transaction left open,
  // is not reused.
  bool Healthy() const override;
  // A statement still running at the deadline is interrupted (the engine asks every few
  // thousand of its steps) and fails with DeadlineExceeded.
  void SetDeadline(std::optional<std::chrono::steady_clock::time_point> deadline) override;
  // Shared by every connection of this process to the file; none for a database without one.
  std::shared_ptr<const TableVersions> Versions() const override { return versions_; }

  // Prepared statements kept at most; the least recently used one is finalized beyond this.
  static constexpr size_t kStatementCacheSize = 256;
  size_t cached_statements() const { return lru_.size(); }

 private:
  SqliteConn(sqlite3* db, std::chrono::milliseconds busy_timeout)
      : db_(db), busy_timeout_(busy_timeout) {}

  // TakeTurn for a statement that writes; a statement that fails to get it is left reset.
  Error TurnFor(sqlite3_stmt* stmt);
  // Takes this process's turn to write on the file before a statement that writes or a write
  // transaction; waits at most the busy time-out, and not past the deadline. Nothing to do
  // while the turn is already held.
  Error TakeTurn();
  // Hands the turn back once no transaction is open: after a commit, a rollback, a failure that
  // ended the transaction, or a write statement run on its own.
  void SettleTurn();

  // A cached statement, ready to bind. Kept prepared across calls.
  Result<sqlite3_stmt*> Prepare(std::string_view sql);
  Error Bind(sqlite3_stmt* stmt, std::span<const Value> args);
  // Prepare and Bind; a statement that does not take the values is left reset.
  Result<sqlite3_stmt*> PrepareBound(std::string_view sql, std::span<const Value> args);
  void Done(sqlite3_stmt* stmt);
  Error Failure(int rc);
  // Runs transaction control text that takes no values.
  Error Control(std::string_view sql);

  struct Cached {
    std::string sql;
    sqlite3_stmt* stmt;
    // The result's column names, read once per preparation of the statement.
    std::vector<std::string> columns;
    int columns_at_prepare = -1;  // the statement's re-preparation count they were read at
  };

  // The engine's call after each commit, the write lock already free: hands the turn on at once,
  // then checkpoints once the log is long, so that the next writer need not wait for it.
  static int Committed(void* self, sqlite3* db, const char* schema, int wal_pages);

  // The engine's calls for each row a statement changes and for each statement it prepares:
  // they note the tables the open transaction changed, counted once it ends (SettleTurn).
  static void RowChanged(void* self, int op, const char* schema, const char* table,
                         long long rowid);
  static int Authorize(void* self, int action, const char* a1, const char* a2, const char* a3,
                       const char* trigger);
  void Changed(const char* table);

  // The engine's progress callback: interrupts the statement once the deadline has passed.
  static int Progress(void* self);

  sqlite3* db_;
  const std::chrono::milliseconds busy_timeout_;
  std::shared_ptr<SqliteWriteGate> gate_;    // none for a database without a file
  bool writing_ = false;                     // this connection holds the gate's turn
  std::shared_ptr<TableVersions> versions_;  // with the gate
  std::vector<std::string> changed_;         // tables changed since the last settle
  std::string dropping_;  // the object of the drop being prepared, between its two questions
  bool broken_ = false;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  bool cut_ = false;       // the running statement was interrupted for its deadline
  std::list<Cached> lru_;  // most recently used first
  std::unordered_map<std::string_view, std::list<Cached>::iterator> by_sql_;  // keys view lru_
};

}  // namespace lr::db
