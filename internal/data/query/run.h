// Sending rendered statements: the checks every run makes before anything reaches a database.
#pragma once

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/data/query/executor.h"
#include "internal/data/query/renderer.h"

namespace lr::query::detail {

// The renderer for the handle's dialect, or the failure that stops the run: a failure the
// statement recorded, a missing handle, a dialect without renderer.
Result<const Renderer*> Prepare(const Handle& handle, const Statement& st);

Result<db::ResultSet> RunQuery(const Handle& handle, const Ctx& ctx, const Sql& sql, bool debug);
// Reads the rows one at a time into fn (db::Executor::QueryEach); the number of rows.
// stream: the rows come from the server as fn takes them (db::Executor::QueryStream).
Result<int64_t> RunQueryEach(const Handle& handle, const Ctx& ctx, const Sql& sql, bool debug,
                             const db::RowFn& fn, bool stream = false);
Result<db::ExecResult> RunExec(const Handle& handle, const Ctx& ctx, const Sql& sql, bool debug);
// The first cell of a count's one row (0 for none). Under a context that shares counts
// (Ctx::counts), a count run before on the same handle with the same text and values answers
// without a read, and a count read is kept for the next.
Result<int64_t> RunCount(const Handle& handle, const Ctx& ctx, const Sql& sql, bool debug);

}  // namespace lr::query::detail
