// What statements run on: a database's shared handle (a pool) or one open transaction on it.
// Both answer the same calls, so a repository does not care which one its context gave it.
#pragma once

#include <functional>
#include <initializer_list>
#include <span>
#include <string_view>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "common/db/driver.h"
#include "common/db/value.h"

namespace lr::db {

// The failure of a single-row read that found nothing; compare by category.
inline constexpr std::string_view kRecordNotFound = "record not found";

class Executor {
 public:
  virtual ~Executor() = default;

  virtual Dialect dialect() const = 0;
  // True when statements run inside one open transaction.
  virtual bool InTx() const = 0;

  // SQL text carries '?' placeholders only; every value travels in args.
  virtual Result<ResultSet> Query(const Ctx& ctx, std::string_view sql,
                                  std::span<const Value> args) = 0;
  virtual Result<ExecResult> Exec(const Ctx& ctx, std::string_view sql,
                                  std::span<const Value> args) = 0;
  // Like Query, but no row is a failure: kRecordNotFound with ErrCategory::kNotFound (and the
  // statement log counts it as failed).
  virtual Result<ResultSet> QueryRow(const Ctx& ctx, std::string_view sql,
                                     std::span<const Value> args) = 0;
  // Like Query, handing each row to fn as it is read (Conn::QueryEach); the number of rows.
  virtual Result<int64_t> QueryEach(const Ctx& ctx, std::string_view sql,
                                    std::span<const Value> args, const RowFn& fn) {
    auto rs = Query(ctx, sql, args);
    if (!rs.ok()) return rs.TakeError();
    return EachRow(rs->rows, fn);
  }
  // Like QueryEach, the rows streamed from the server (Conn::QueryStream).
  virtual Result<int64_t> QueryStream(const Ctx& ctx, std::string_view sql,
                                      std::span<const Value> args, const RowFn& fn) {
    return QueryEach(ctx, sql, args, fn);
  }

  // Runs fn in a new write transaction (on a shared handle) or in a savepoint (inside a
  // transaction): committed or released when fn returns no failure, rolled back otherwise and
  // when fn throws (the exception goes on). Returns fn's failure unchanged, or the failure of
  // beginning, setting the savepoint or committing.
  virtual Error Transaction(const Ctx& ctx, const std::function<Error(Executor&)>& fn) = 0;

  Result<ResultSet> Query(const Ctx& ctx, std::string_view sql, std::initializer_list<Value> args) {
    return Query(ctx, sql, std::span<const Value>(args.begin(), args.size()));
  }
  Result<ExecResult> Exec(const Ctx& ctx, std::string_view sql, std::initializer_list<Value> args) {
    return Exec(ctx, sql, std::span<const Value>(args.begin(), args.size()));
  }
  Result<ResultSet> QueryRow(const Ctx& ctx, std::string_view sql,
                             std::initializer_list<Value> args) {
    return QueryRow(ctx, sql, std::span<const Value>(args.begin(), args.size()));
  }
};

}  // namespace lr::db
