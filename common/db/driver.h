// Our small driver interface over the C client libraries (sqlite3, libpq, libmariadb).
// A Pool hands out connections; a Lease returns its connection when it goes out of scope.
// Every statement takes its values as bound parameters.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "common/db/row_view.h"
#include "common/db/value.h"

namespace lr::db {

class TableVersions;

enum class Dialect { kSqlite, kPostgres, kMySQL };

struct ResultSet {
  std::vector<std::string> columns;
  std::vector<std::vector<Value>> rows;
};

struct ExecResult {
  int64_t rows_affected = 0;   // MySQL: rows matched, not only changed
  int64_t last_insert_id = 0;  // the key the database gave an inserted row (0 when none)
  // For an insert of several rows, SQLite reports the last row's key and MySQL the first's.
  // PostgreSQL reports a key only for a statement that returns it (INSERT ... RETURNING key):
  // the first column of the last returned row.
};

// One open connection. Not thread-safe: used by one thread at a time through a Lease.
class Conn {
 public:
  virtual ~Conn() = default;
  virtual Result<ResultSet> Query(std::string_view sql, std::span<const Value> args) = 0;
  virtual Result<ExecResult> Exec(std::string_view sql, std::span<const Value> args) = 0;
  // Like Query, handing each row to fn as it is read instead of collecting the result; the
  // number of rows. On a failure fn may have seen some rows. By default the result is collected
  // first.
  virtual Result<int64_t> QueryEach(std::string_view sql, std::span<const Value> args,
                                    const RowFn& fn) {
    auto rs = Query(sql, args);
    if (!rs.ok()) return rs.TakeError();
    return EachRow(rs->rows, fn);
  }
  // Like QueryEach for a result that may be too large to hold: the rows come from the server
  // while fn takes them, none kept (PostgreSQL single-row mode, MySQL unbuffered fetch; SQLite
  // reads that way in QueryEach already). fn must not use this connection.
  virtual Result<int64_t> QueryStream(std::string_view sql, std::span<const Value> args,
                                      const RowFn& fn) {
    return QueryEach(sql, args, fn);
  }
  // write=true takes the write lock at once where the engine has one (SQLite BEGIN IMMEDIATE).
  virtual Error Begin(bool write) = 0;
  virtual Error Commit() = 0;
  virtual Error Rollback() = 0;
  virtual Error Savepoint(std::string_view name) = 0;
  virtual Error ReleaseSavepoint(std::string_view name) = 0;
  virtual Error RollbackToSavepoint(std::string_view name) = 0;
  // False once the connection is known broken; the pool then drops it.
  virtual bool Healthy() const = 0;
  // Runs a text of several statements, no values bound, one after another in text order,
  // stopping at the first failure, which it returns. Whatever transaction the text opened stays
  // as the failing statement left it; the caller decides about it. Engines without scripts
  // refuse it. A std::string, for its terminator: the engine then reads each statement where it
  // lies instead of copying the rest of the text for every one.
  virtual Error ExecScript(const std::string& script) {
    static_cast<void>(script);
    return Error::Plain("this database engine runs no statement scripts");
  }
  // Statements started from now on are cut short once deadline passes (none: no limit), where
  // the engine can interrupt a running statement; the others keep no deadline. A statement cut
  // short fails with DeadlineExceeded and leaves the connection unhealthy.
  virtual void SetDeadline(std::optional<std::chrono::steady_clock::time_point> deadline) {
    static_cast<void>(deadline);
  }
  // The change counts of the database's tables (TableVersions), where this process sees every
  // change made to them; none by default.
  virtual std::shared_ptr<const TableVersions> Versions() const { return nullptr; }
};

// The failure of a statement whose context's deadline passed before or while it ran.
inline Error DeadlineExceeded() {
  return Error::Plain("context deadline exceeded", ErrCategory::kBusy);
}

struct Options {
  Dialect dialect = Dialect::kSqlite;
  // SQLite: path of the database file. Others: database name.
  std::string db_name;
  std::string host, user, password, ssl_mode;
  int port = 0;
  int max_idle_conns = 2;                     // 0: none kept
  int max_open_conns = 0;                     // 0: no limit
  std::chrono::seconds conn_max_lifetime{0};  // 0: no limit
  std::chrono::milliseconds busy_timeout{5000};
};

class Pool;

// A connection taken from a pool, handed back when the Lease goes away.
class Lease {
 public:
  Lease() = default;
  Lease(Lease&& other) noexcept;
  Lease& operator=(Lease&& other) noexcept;
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  ~Lease();

  Conn* operator->() const { return item_->conn.get(); }
  Conn& operator*() const { return *item_->conn; }
  explicit operator bool() const { return item_ != nullptr; }

 private:
  friend class Pool;
  // A pooled connection and when it was opened; owned by the pool or by one Lease.
  struct Item {
    std::unique_ptr<Conn> conn;
    std::chrono::steady_clock::time_point born;
  };
  Lease(std::shared_ptr<Pool> pool, Item* item) : pool_(std::move(pool)), item_(item) {}
  void Return();

  std::shared_ptr<Pool> pool_;
  Item* item_ = nullptr;
};

}  // namespace lr::db
