// One connection to a PostgreSQL server over libpq: '?' placeholders numbered for the server,
// values sent as parameters, and a cache of prepared statements keyed by their text and the
// kinds of their values.
//
// PostgreSQL aborts a whole transaction at its first failed statement. So that a caller may go
// on after a failure inside a transaction, as on the other engines, each statement inside a
// transaction runs under a savepoint of its own, set and released in the same round trip, and
// a failed statement is rolled back to it.
//
// Exec of a statement that returns rows (INSERT ... RETURNING "f_id") reports the first column
// of its last row as last_insert_id; Query of the same statement returns every row.
//
// A statement still running at its deadline is cancelled through the server's cancel request;
// the connection is then dropped, since the request may also reach a later statement.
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

struct pg_conn;
struct pg_result;
struct pg_cancel;

namespace lr::db {

// The connection text for the given options, in the fixed key layout the configuration
// documents. A value that is empty or holds a blank, quote or backslash is quoted, so that it
// cannot swallow the next key.
std::string PgConnText(const Options& options);

class PgConn final : public Conn {
 public:
  // conn_text: "key=value ..." settings. Keys that libpq does not know (TimeZone) become
  // run-time settings of the session.
  static Result<std::unique_ptr<Conn>> Open(const std::string& conn_text);
  ~PgConn() override;

  Result<ResultSet> Query(std::string_view sql, std::span<const Value> args) override;
  // Single-row mode outside a transaction; inside one, collected as QueryEach does.
  Result<int64_t> QueryStream(std::string_view sql, std::span<const Value> args,
                              const RowFn& fn) override;
  Result<ExecResult> Exec(std::string_view sql, std::span<const Value> args) override;
  Error Begin(bool write) override;
  Error Commit() override;
  Error Rollback() override;
  Error Savepoint(std::string_view name) override;
  Error ReleaseSavepoint(std::string_view name) override;
  Error RollbackToSavepoint(std::string_view name) override;
  // False once the link is lost, or while a transaction is left open.
  bool Healthy() const override;
  void SetDeadline(std::optional<std::chrono::steady_clock::time_point> deadline) override {
    deadline_ = deadline;
  }

  static constexpr size_t kStatementCacheSize = 256;
  size_t cached_statements() const { return lru_.size(); }

 private:
  PgConn(pg_conn* pg, pg_cancel* cancel) : pg_(pg), cancel_(cancel) {}

  struct Prepared {
    std::string key;
    std::string name;
  };
  using Owned = std::unique_ptr<pg_result, void (*)(pg_result*)>;

  // Runs one statement; the result holds its rows or command status.
  Result<Owned> Run(std::string_view sql, std::span<const Value> args);
  Result<Owned> RunOnce(const std::string& sql, std::span<const Value> args, bool* stale_plan);
  Error Control(const std::string& sql);
  Error FailureOf(const pg_result* result);
  Error LinkFailure();
  // Drops a cached statement; the server's copy is closed once no transaction is open.
  void Forget(const std::string& key);
  void CloseForgotten();

  pg_conn* pg_;
  pg_cancel* cancel_;  // the server's cancel key for this connection; null if libpq gave none
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  bool broken_ = false;
  uint64_t next_name_ = 0;
  std::list<Prepared> lru_;  // most recently used first
  std::unordered_map<std::string_view, std::list<Prepared>::iterator> by_key_;  // keys view lru_
  std::vector<std::string> to_close_;  // prepared names no longer cached
};

}  // namespace lr::db
