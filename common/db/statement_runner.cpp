/*
 * Each function here turns away an expired context before it touches the connection, then keeps
 * the context's deadline on the connection for the length of one call. The three that run SQL also
 * note a start time and trace the outcome, failures included; RunBegin logs nothing. A call turned
 * away for its expired context leaves no trace and is not counted as a statement.
 */
#include "common/db/statement_runner.h"

#include <string>

#include "common/db/executor.h"

namespace lr::db::detail {
namespace {

// The context's deadline on the connection for one statement; a connection handed on later
// keeps none.
class DeadlineScope {
 public:
  // Without a deadline conn_ stays null, and neither constructor nor destructor touches the
  // connection's setting.
  DeadlineScope(const Ctx& ctx, Conn& conn) : conn_(ctx.deadline() ? &conn : nullptr) {
    if (conn_ != nullptr) conn_->SetDeadline(ctx.deadline());
  }
  ~DeadlineScope() {
    if (conn_ != nullptr) conn_->SetDeadline(std::nullopt);
  }
  DeadlineScope(const DeadlineScope&) = delete;
  DeadlineScope& operator=(const DeadlineScope&) = delete;

 private:
  Conn* conn_;
};

}  // namespace

Result<ResultSet> RunQuery(const Ctx& ctx, Conn& conn, const StatementLog& log,
                           std::string_view sql, std::span<const Value> args, bool need_row) {
  if (ctx.Expired()) return DeadlineExceeded();
  const auto begin = log.Now();
  const DeadlineScope deadline(ctx, conn);
  auto r = conn.Query(sql, args);
  if (!r.ok()) {
    log.Trace(sql, begin, 0, r.error());
    return r;
  }
  // The driver succeeded, but a missing row is traced as a failure, so the log shows it at kError
  // too, not just at kInfo.
  if (need_row && r->rows.empty()) {
    Error e = Error::Plain(std::string(kRecordNotFound), ErrCategory::kNotFound);
    log.Trace(sql, begin, 0, e);
    return e;
  }
  log.Trace(sql, begin, static_cast<int64_t>(r->rows.size()), Error());
  return r;
}

Result<int64_t> RunQueryEach(const Ctx& ctx, Conn& conn, const StatementLog& log,
                             std::string_view sql, std::span<const Value> args, const RowFn& fn,
                             bool stream) {
  if (ctx.Expired()) return DeadlineExceeded();
  const auto begin = log.Now();
  const DeadlineScope deadline(ctx, conn);
  auto r = stream ? conn.QueryStream(sql, args, fn) : conn.QueryEach(sql, args, fn);
  // A failure is traced with 0 rows, even if fn had received some before it.
  log.Trace(sql, begin, r.ok() ? *r : 0, r.ok() ? Error() : r.error());
  return r;
}

Result<ExecResult> RunExec(const Ctx& ctx, Conn& conn, const StatementLog& log,
                           std::string_view sql, std::span<const Value> args) {
  if (ctx.Expired()) return DeadlineExceeded();
  const auto begin = log.Now();
  const DeadlineScope deadline(ctx, conn);
  auto r = conn.Exec(sql, args);
  log.Trace(sql, begin, r.ok() ? r->rows_affected : 0, r.ok() ? Error() : r.error());
  return r;
}

Error RunBegin(const Ctx& ctx, Conn& conn, bool write) {
  if (ctx.Expired()) return DeadlineExceeded();
  // Cleared again on return, so this deadline bounds Begin alone; later statements set their own.
  const DeadlineScope deadline(ctx, conn);
  return conn.Begin(write);
}

}  // namespace lr::db::detail
