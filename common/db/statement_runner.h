// Runs one statement on a connection and writes it to the statement log. Shared by the pool's
// handle and by transactions.
#pragma once

#include <span>
#include <string_view>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "common/db/driver.h"
#include "common/db/statement_log.h"

namespace lr::db::detail {

// need_row: no row is the kNotFound failure. A context whose deadline has passed sends
// nothing; otherwise the driver cuts the statement short at the deadline where it can.
Result<ResultSet> RunQuery(const Ctx& ctx, Conn& conn, const StatementLog& log,
                           std::string_view sql, std::span<const Value> args, bool need_row);
// stream: through Conn::QueryStream instead of QueryEach.
Result<int64_t> RunQueryEach(const Ctx& ctx, Conn& conn, const StatementLog& log,
                             std::string_view sql, std::span<const Value> args, const RowFn& fn,
                             bool stream = false);
Result<ExecResult> RunExec(const Ctx& ctx, Conn& conn, const StatementLog& log,
                           std::string_view sql, std::span<const Value> args);
// Conn::Begin under the context's deadline: waiting for the write lock stops there too.
Error RunBegin(const Ctx& ctx, Conn& conn, bool write);

}  // namespace lr::db::detail
