// The shared handle on one database: its connection pool, its engine and its statement log.
// Safe for concurrent use; each statement takes a connection from the pool for its own run.
#pragma once

#include <memory>

#include "common/db/executor.h"
#include "common/db/pool.h"
#include "common/db/statement_log.h"
#include "common/db/table_versions.h"
#include "common/db/tx.h"

namespace lr::db {

class Handle final : public Executor {
 public:
  Handle(std::shared_ptr<Pool> pool, Dialect dialect, std::shared_ptr<const StatementLog> log);

  // A pool over connections made from the options; nothing is opened yet. log may be null
  // (nothing logged).
  static std::shared_ptr<Handle> Open(const Options& options,
                                      std::shared_ptr<const StatementLog> log);

  using Executor::Exec;
  using Executor::Query;
  using Executor::QueryRow;

  Dialect dialect() const override { return dialect_; }
  bool InTx() const override { return false; }
  Result<ResultSet> Query(const Ctx& ctx, std::string_view sql,
                          std::span<const Value> args) override;
  Result<ExecResult> Exec(const Ctx& ctx, std::string_view sql,
                          std::span<const Value> args) override;
  Result<ResultSet> QueryRow(const Ctx& ctx, std::string_view sql,
                             std::span<const Value> args) override;
  Result<int64_t> QueryEach(const Ctx& ctx, std::string_view sql, std::span<const Value> args,
                            const RowFn& fn) override;
  Result<int64_t> QueryStream(const Ctx& ctx, std::string_view sql, std::span<const Value> args,
                              const RowFn& fn) override;
  // A new write transaction of its own; run again from its start, fn included, when the engine
  // ends it over a conflict (RunAgainOnConflict).
  Error Transaction(const Ctx& ctx, const std::function<Error(Executor&)>& fn) override;

  // Begins a transaction on a connection of its own. write: take the write lock at once
  // (SQLite BEGIN IMMEDIATE), so two writers queue on the busy time-out instead of one failing
  // when it first writes.
  Result<std::shared_ptr<Tx>> Begin(const Ctx& ctx, bool write = true);

  // One connection for work that needs it whole (schema creation). No statement log.
  Result<Lease> Acquire(const Ctx& ctx);

  // The change counts of the database's tables, from a connection (TableVersions); none for an
  // engine other processes write to as well, or when no connection opens.
  std::shared_ptr<const TableVersions> Versions(const Ctx& ctx);

  // Opens (or reuses) a connection and runs a trivial statement on it.
  Error Ping(const Ctx& ctx);

  Pool& pool() const { return *pool_; }
  const StatementLog& statement_log() const { return *log_; }

 private:
  const std::shared_ptr<Pool> pool_;
  const Dialect dialect_;
  const std::shared_ptr<const StatementLog> log_;
};

}  // namespace lr::db
