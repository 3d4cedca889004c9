#include "common/db/statement_runner.h"

#include <string>

#include "common/db/executor.h"

namespace lr::db::detail {

Result<ResultSet> RunQuery(Conn& conn, const StatementLog& log, std::string_view sql,
                           std::span<const Value> args, bool need_row) {
  const auto begin = log.Now();
  auto r = conn.Query(sql, args);
  if (!r.ok()) {
    log.Trace(sql, begin, 0, r.error());
    return r;
  }
  if (need_row && r->rows.empty()) {
    Error e = Error::Plain(std::string(kRecordNotFound), ErrCategory::kNotFound);
    log.Trace(sql, begin, 0, e);
    return e;
  }
  log.Trace(sql, begin, static_cast<int64_t>(r->rows.size()), Error());
  return r;
}

Result<int64_t> RunQueryEach(Conn& conn, const StatementLog& log, std::string_view sql,
                             std::span<const Value> args, const RowFn& fn) {
  const auto begin = log.Now();
  auto r = conn.QueryEach(sql, args, fn);
  log.Trace(sql, begin, r.ok() ? *r : 0, r.ok() ? Error() : r.error());
  return r;
}

Result<ExecResult> RunExec(Conn& conn, const StatementLog& log, std::string_view sql,
                           std::span<const Value> args) {
  const auto begin = log.Now();
  auto r = conn.Exec(sql, args);
  log.Trace(sql, begin, r.ok() ? r->rows_affected : 0, r.ok() ? Error() : r.error());
  return r;
}

}  // namespace lr::db::detail
