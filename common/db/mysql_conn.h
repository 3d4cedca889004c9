// One connection to a MySQL or MariaDB server over libmariadb, on TCP, in utf8mb4. Statements
// run as server-side prepared statements (cached by their text), so every value travels as a
// parameter. The connection reports found rows: rows_affected counts the rows an UPDATE
// matched, changed or not, as on the other engines. last_insert_id is the server's: for an
// insert of several rows, the key given to the first of them.
//
// A deadlock makes the server roll the whole transaction back. The connection then refuses
// further statements of that transaction, instead of letting them run outside it, until the
// caller rolls back.
//
// A statement still running at its deadline ends with its connection: a connection of its own
// asks the server to kill it (which stops the statement and rolls back an open transaction),
// and the connection is dropped.
#pragma once

#include <chrono>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "common/db/driver.h"

struct st_mysql;
struct st_mysql_stmt;

namespace lr::db {

class MySqlConn final : public Conn {
 public:
  // Uses host, port, user, password and db_name of the options; ssl_mode is not used.
  static Result<std::unique_ptr<Conn>> Open(const Options& options);
  ~MySqlConn() override;

  Result<ResultSet> Query(std::string_view sql, std::span<const Value> args) override;
  // Unbuffered: each row is fetched from the server as fn takes it.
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
  MySqlConn(st_mysql* my, Options options) : my_(my), options_(std::move(options)) {}

  struct Cached {
    std::string sql;
    st_mysql_stmt* stmt;
  };

  // Runs one statement; fills rows when it returns any, or hands them to each instead.
  Error Run(std::string_view sql, std::span<const Value> args, ResultSet* rows, ExecResult* exec,
            const RowFn* each = nullptr);
  Error RunOnce(std::string_view sql, std::span<const Value> args, ResultSet* rows,
                ExecResult* exec, bool* stale, const RowFn* each);
  // A cached statement when cache is true, else one the caller closes.
  Result<st_mysql_stmt*> Prepare(std::string_view sql, bool cache);
  void Forget(std::string_view sql);
  Error StatementFailure(st_mysql_stmt* stmt);
  Error LinkFailure();
  Error Control(const std::string& sql);
  // After a failed statement: notes that the server ended the transaction.
  void CheckTransaction();
  Error Lost() const;

  st_mysql* my_;
  const Options options_;  // to reach the server again for a kill
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  bool broken_ = false;
  bool in_tx_ = false;
  bool tx_lost_ = false;  // the server rolled the open transaction back on its own
  std::string tx_lost_reason_;
  std::list<Cached> lru_;  // most recently used first
  std::unordered_map<std::string_view, std::list<Cached>::iterator> by_sql_;  // keys view lru_
};

}  // namespace lr::db
