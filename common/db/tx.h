// One open transaction, pinned to one pooled connection. Rolled back when it goes away
// uncommitted; Transaction inside it nests as a savepoint. The connection goes back to the pool
// as soon as the transaction ends, even while copies of a context still hold the Tx.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "common/db/executor.h"
#include "common/db/statement_log.h"

namespace lr::db {

class Tx final : public Executor {
 public:
  // lease: a connection on which Begin has already succeeded.
  Tx(Lease lease, Dialect dialect, std::shared_ptr<const StatementLog> log);
  ~Tx() override;

  Tx(const Tx&) = delete;
  Tx& operator=(const Tx&) = delete;

  using Executor::Exec;
  using Executor::Query;
  using Executor::QueryRow;

  Dialect dialect() const override { return dialect_; }
  bool InTx() const override { return true; }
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
  // A savepoint: released when fn succeeds (its writes then last only if this transaction
  // commits), rolled back to when fn fails or throws.
  Error Transaction(const Ctx& ctx, const std::function<Error(Executor&)>& fn) override;

  // A failed commit rolls back and returns the commit's failure. A transaction that met a
  // conflict (see conflicted) runs no more statements and does not commit.
  Error Commit();
  // Rolling back an ended transaction does nothing.
  Error Rollback();
  // True once committed or rolled back.
  bool done() const;
  // True once a statement of this transaction (or its commit) failed because the engine ended
  // the transaction over a conflict with another: the whole transaction may be run again.
  bool conflicted() const;

  // Sets a savepoint with a name unique in this transaction ("sp_1", "sp_2", ...).
  Result<std::string> Savepoint();
  Error ReleaseSavepoint(std::string_view name);
  // Undoes the writes made since the savepoint and drops it.
  Error RollbackToSavepoint(std::string_view name);

 private:
  Error Ended() const;
  // Why no statement may run now, if one may not; called with mu_ held.
  Error Unusable() const;
  // Remembers a conflict among the failures that pass; called with mu_ held.
  Error Noted(Error e);
  template <class T>
  Result<T> Noted(Result<T> r) {
    if (!r.ok() && r.error().category() == ErrCategory::kConflict) conflicted_ = true;
    return r;
  }

  const Dialect dialect_;
  const std::shared_ptr<const StatementLog> log_;
  // Statements of one transaction go one at a time, even if a context copy strays to another
  // thread.
  mutable std::mutex mu_;
  Lease lease_;              // guarded by mu_; empty once ended
  uint64_t savepoints_ = 0;  // guarded by mu_
  bool conflicted_ = false;  // guarded by mu_
};

}  // namespace lr::db
