/*
 * Runs the statements of one transaction on its leased connection, one at a time under mu_. Each
 * statement asks Unusable whether it may run and passes its outcome through Noted, which remembers
 * a conflict so that later statements are refused. Commit and Rollback end the transaction by
 * emptying the lease, and the empty lease is what marks it as ended. Transaction builds nesting
 * out of the three savepoint methods, which each take the lock themselves.
 */
#include "common/db/tx.h"

#include <utility>

#include "common/db/statement_runner.h"

namespace lr::db {

// A null log becomes the silent one, so the methods can dereference log_ without a check.
Tx::Tx(Lease lease, Dialect dialect, std::shared_ptr<const StatementLog> log)
    : dialect_(dialect),
      log_(log ? std::move(log) : StatementLog::Silent()),
      lease_(std::move(lease)) {}

Tx::~Tx() {
  IgnoreError(Rollback(), "a destructor has no one to tell; a broken link is dropped anyway");
}

Error Tx::Ended() const {
  return Error::Plain("transaction has already been committed or rolled back");
}

Error Tx::Unusable() const {
  if (!lease_) return Ended();
  // MySQL rolls the whole transaction back for a deadlock and then runs what follows one
  // statement at a time, committed at once; PostgreSQL would keep it going after a rollback to a
  // savepoint. Either way only a run from the start is sound, so nothing more runs in this one.
  if (conflicted_) {
    return Error::Plain("transaction was ended by a conflict with another; run it again",
                        ErrCategory::kConflict);
  }
  return Error();
}

bool Tx::done() const {
  std::lock_guard<std::mutex> lock(mu_);
  return !lease_;
}

bool Tx::conflicted() const {
  std::lock_guard<std::mutex> lock(mu_);
  return conflicted_;
}

Error Tx::Noted(Error e) {
  // Nothing resets conflicted_: once set, it holds until the object goes away.
  if (e.category() == ErrCategory::kConflict) conflicted_ = true;
  return e;
}

Result<ResultSet> Tx::Query(const Ctx& ctx, std::string_view sql, std::span<const Value> args) {
  std::lock_guard<std::mutex> lock(mu_);
  if (Error e = Unusable()) return e;
  return Noted(detail::RunQuery(ctx, *lease_, *log_, sql, args, false));
}

Result<ResultSet> Tx::QueryRow(const Ctx& ctx, std::string_view sql, std::span<const Value> args) {
  std::lock_guard<std::mutex> lock(mu_);
  if (Error e = Unusable()) return e;
  return Noted(detail::RunQuery(ctx, *lease_, *log_, sql, args, true));
}

Result<int64_t> Tx::QueryEach(const Ctx& ctx, std::string_view sql, std::span<const Value> args,
                              const RowFn& fn) {
  std::lock_guard<std::mutex> lock(mu_);
  if (Error e = Unusable()) return e;
  return Noted(detail::RunQueryEach(ctx, *lease_, *log_, sql, args, fn));
}

Result<int64_t> Tx::QueryStream(const Ctx& ctx, std::string_view sql, std::span<const Value> args,
                                const RowFn& fn) {
  std::lock_guard<std::mutex> lock(mu_);
  if (Error e = Unusable()) return e;
  return Noted(detail::RunQueryEach(ctx, *lease_, *log_, sql, args, fn, true));
}

Result<ExecResult> Tx::Exec(const Ctx& ctx, std::string_view sql, std::span<const Value> args) {
  std::lock_guard<std::mutex> lock(mu_);
  if (Error e = Unusable()) return e;
  return Noted(detail::RunExec(ctx, *lease_, *log_, sql, args));
}

Error Tx::Commit() {
  std::lock_guard<std::mutex> lock(mu_);
  // Checked apart from Unusable because an ended transaction has no connection for the rollback
  // below. A conflicted one still has its connection: the commit is skipped, the rollback is sent
  // and the conflict is returned.
  if (!lease_) return Ended();
  Error e = Unusable();
  if (!e) e = Noted(lease_->Commit());
  if (e) IgnoreError(lease_->Rollback(), "the commit's failure is what the caller must see");
  // The lease goes whether or not the commit succeeded, so a second Commit gets the error from
  // Ended.
  lease_ = Lease();
  return e;
}

Error Tx::Rollback() {
  std::lock_guard<std::mutex> lock(mu_);
  if (!lease_) return {};
  // Unusable is not asked here, since a conflicted transaction must still be rolled back before
  // its connection is given up.
  Error e = lease_->Rollback();
  lease_ = Lease();
  return e;
}

Result<std::string> Tx::Savepoint() {
  std::lock_guard<std::mutex> lock(mu_);
  if (Error e = Unusable()) return e;
  // The counter never goes down, even when a savepoint is released or fails to be set: after
  // "sp_1" is released the next is "sp_2", so nested names cannot clash.
  std::string name = "sp_" + std::to_string(++savepoints_);
  if (Error e = Noted(lease_->Savepoint(name))) return e;
  return name;
}

Error Tx::ReleaseSavepoint(std::string_view name) {
  std::lock_guard<std::mutex> lock(mu_);
  if (Error e = Unusable()) return e;
  return Noted(lease_->ReleaseSavepoint(name));
}

Error Tx::RollbackToSavepoint(std::string_view name) {
  std::lock_guard<std::mutex> lock(mu_);
  if (Error e = Unusable()) return e;
  if (Error e = Noted(lease_->RollbackToSavepoint(name))) return e;
  // SQL keeps a savepoint in place after a rollback to it, hence the separate release.
  return Noted(lease_->ReleaseSavepoint(name));
}

Error Tx::Transaction(const Ctx&, const std::function<Error(Executor&)>& fn) {
  auto sp = Savepoint();
  if (!sp.ok()) return sp.TakeError();
  Error e;
  try {
    // fn runs without mu_ held, because its statements on this same Tx lock that non-recursive
    // mutex themselves.
    e = fn(*this);
  } catch (...) {
    IgnoreError(RollbackToSavepoint(*sp), "the exception is what the caller must see");
    throw;
  }
  if (e) {
    // After a conflict this is refused before it reaches the connection; the whole transaction
    // then waits for Rollback.
    IgnoreError(RollbackToSavepoint(*sp), "fn's failure is what the caller must see");
    return e;
  }
  // If fn hid a conflict and reported success, Unusable refuses the release and the caller still
  // gets the conflict.
  return ReleaseSavepoint(*sp);
}

}  // namespace lr::db
