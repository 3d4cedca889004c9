/*
 * Takes a built statement to the database: Prepare finds the renderer for the handle's dialect,
 * and the Run functions send the rendered text and arguments. Each Run function tests the deadline
 * first, so an expired context neither logs nor reaches the handle. They use the handle without a
 * null test, so Prepare has to succeed before them.
 */
#include "internal/data/gen/query/run.h"

#include "common/log/log.h"

namespace lr::query::detail {

namespace {

Error Expired() {
  return Error::Plain("context deadline exceeded");
}

// Statements are logged with their placeholders only; bound values never reach a log.
void LogStatement(const Ctx& ctx, const Sql& sql) {
  log::Info(ctx, "msg", "sql", "sql", sql.text);
}

}  // namespace

Result<const Renderer*> Prepare(const Handle& handle, const Statement& st) {
  // A failure recorded in the statement is reported ahead of a missing handle or an unsupported
  // dialect.
  if (st.failure) return Error::Plain(*st.failure);
  if (!handle) return Error::Plain("no database handle");
  const Renderer* r = RendererFor(handle->dialect());
  if (!r) return Error::Plain("no SQL renderer for this database type yet");
  return r;
}

Result<db::ResultSet> RunQuery(const Handle& handle, const Ctx& ctx, const Sql& sql, bool debug) {
  if (ctx.Expired()) return Expired();
  if (debug) LogStatement(ctx, sql);
  return handle->Query(ctx, sql.text, sql.args);
}

Result<int64_t> RunQueryEach(const Handle& handle, const Ctx& ctx, const Sql& sql, bool debug,
                             const db::RowFn& fn, bool stream) {
  if (ctx.Expired()) return Expired();
  if (debug) LogStatement(ctx, sql);
  if (stream) return handle->QueryStream(ctx, sql.text, sql.args, fn);
  return handle->QueryEach(ctx, sql.text, sql.args, fn);
}

Result<db::ExecResult> RunExec(const Handle& handle, const Ctx& ctx, const Sql& sql, bool debug) {
  if (ctx.Expired()) return Expired();
  if (debug) LogStatement(ctx, sql);
  return handle->Exec(ctx, sql.text, sql.args);
}

}  // namespace lr::query::detail
