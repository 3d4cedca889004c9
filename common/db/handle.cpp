/*
 * Runs statements and transactions on connections leased from a pool. A single statement leases a
 * connection, passes it with the log to the statement runner and gives it back when the lease goes
 * out of scope; when no lease can be had, that failure is the statement's. Begin moves its lease
 * into the Tx instead, so the connection stays with the transaction. Transaction is built on Begin
 * and goes through RunAgainOnConflict, so each run begins anew with a lease of its own.
 */
#include "common/db/handle.h"

#include <utility>

#include "common/db/conflict_retry.h"
#include "common/db/connector.h"
#include "common/db/statement_runner.h"

namespace lr::db {

// log_ is never null: a null log is replaced by the silent one, so the methods dereference it
// unchecked.
Handle::Handle(std::shared_ptr<Pool> pool, Dialect dialect, std::shared_ptr<const StatementLog> log)
    : pool_(std::move(pool)),
      dialect_(dialect),
      log_(log ? std::move(log) : StatementLog::Silent()) {}

std::shared_ptr<Handle> Handle::Open(const Options& options,
                                     std::shared_ptr<const StatementLog> log) {
  Pool::Limits limits{.max_idle_conns = options.max_idle_conns,
                      .max_open_conns = options.max_open_conns,
                      .conn_max_lifetime = options.conn_max_lifetime};
  // The factory holds its own copy of the options, because the pool opens connections long after
  // this call has returned.
  auto pool = Pool::Create([options] { return Connect(options); }, limits);
  return std::make_shared<Handle>(std::move(pool), options.dialect, std::move(log));
}

Result<ResultSet> Handle::Query(const Ctx& ctx, std::string_view sql, std::span<const Value> args) {
  auto lease = pool_->Acquire(ctx);
  if (!lease.ok()) return lease.TakeError();
  return detail::RunQuery(ctx, **lease, *log_, sql, args, false);
}

Result<ResultSet> Handle::QueryRow(const Ctx& ctx, std::string_view sql,
                                   std::span<const Value> args) {
  auto lease = pool_->Acquire(ctx);
  if (!lease.ok()) return lease.TakeError();
  // The true makes an empty result a failure, the one difference from Query.
  return detail::RunQuery(ctx, **lease, *log_, sql, args, true);
}

Result<int64_t> Handle::QueryEach(const Ctx& ctx, std::string_view sql, std::span<const Value> args,
                                  const RowFn& fn) {
  auto lease = pool_->Acquire(ctx);
  if (!lease.ok()) return lease.TakeError();
  return detail::RunQueryEach(ctx, **lease, *log_, sql, args, fn);
}

Result<int64_t> Handle::QueryStream(const Ctx& ctx, std::string_view sql,
                                    std::span<const Value> args, const RowFn& fn) {
  auto lease = pool_->Acquire(ctx);
  if (!lease.ok()) return lease.TakeError();
  return detail::RunQueryEach(ctx, **lease, *log_, sql, args, fn, true);
}

Result<ExecResult> Handle::Exec(const Ctx& ctx, std::string_view sql, std::span<const Value> args) {
  auto lease = pool_->Acquire(ctx);
  if (!lease.ok()) return lease.TakeError();
  return detail::RunExec(ctx, **lease, *log_, sql, args);
}

std::shared_ptr<const TableVersions> Handle::Versions(const Ctx& ctx) {
  // Tested before the lease, so the other engines take no connection just to answer null.
  if (dialect_ != Dialect::kSqlite) return nullptr;
  auto lease = pool_->Acquire(ctx);
  if (!lease.ok()) return nullptr;
  return (*lease)->Versions();
}

Result<std::shared_ptr<Tx>> Handle::Begin(const Ctx& ctx, bool write) {
  auto lease = pool_->Acquire(ctx);
  if (!lease.ok()) return lease.TakeError();
  if (Error e = detail::RunBegin(ctx, **lease, write)) return e;
  return std::make_shared<Tx>(std::move(*lease), dialect_, log_);
}

Error Handle::Transaction(const Ctx& ctx, const std::function<Error(Executor&)>& fn) {
  // fn is the whole transaction here, so a run that lost a conflict can be made again.
  return RunAgainOnConflict(ctx, [&]() -> TxRun {
    auto tx = Begin(ctx, true);
    // The conflict flag stays false here; a failed begin is run again only if its category is
    // kConflict.
    if (!tx.ok()) return {tx.TakeError()};
    Error e;
    try {
      e = fn(**tx);
    } catch (...) {
      IgnoreError((*tx)->Rollback(), "the exception is what the caller must see");
      // The exception leaves RunAgainOnConflict too, so a run that threw is not repeated.
      throw;
    }
    if (e) {
      IgnoreError((*tx)->Rollback(), "fn's failure is what the caller must see");
    } else {
      e = (*tx)->Commit();
    }
    // The retry loop looks at the flag as well as the category, so a conflict counts even when fn
    // returned a failure of its own. Without a failure the loop ends whatever the flag says.
    return {std::move(e), (*tx)->conflicted()};
  });
}

Result<Lease> Handle::Acquire(const Ctx& ctx) {
  return pool_->Acquire(ctx);
}

Error Handle::Ping(const Ctx& ctx) {
  auto lease = pool_->Acquire(ctx);
  if (!lease.ok()) return lease.TakeError();
  // Goes straight to the connection, past the statement runner, and log_ is not handed on.
  auto r = (*lease)->Query("SELECT 1", {});
  return r.ok() ? Error() : r.TakeError();
}

}  // namespace lr::db
