/*
 * Hands rendered SQL to a database handle as whole reads, row-by-row reads, writes or counts. The
 * run functions use the handle without a null test, so Prepare, which refuses a null one, belongs
 * before them. Nothing reaches the handle until the context is found unexpired and, under debug,
 * the text is logged. RunCount reads through RunQueryEach, but asks the context's memo first.
 */
#include "internal/data/query/run.h"

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "common/base/count_memo.h"
#include "common/log/log.h"
#include "internal/data/query/row_codec.h"

namespace lr::query::detail {

namespace {

Error Expired() {
  return Error::Plain("context deadline exceeded");
}

// Statements are logged with their placeholders only; bound values never reach a log.
void LogStatement(const Ctx& ctx, const Sql& sql) {
  log::Info(ctx, "msg", "sql", "sql", sql.text);
}

// The handle, the text and each value with its kind: equal keys are the same count.
std::string CountKey(const Handle& handle, const Sql& sql) {
  std::string key = std::to_string(reinterpret_cast<uintptr_t>(handle.get()));
  key += '\n';
  key += sql.text;
  for (const db::Value& v : sql.args) {
    key += '\n';
    key += static_cast<char>('0' + v.index());
    std::visit(
        [&](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, std::string>) {
            // The length in front keeps a newline inside a value from passing for a separator:
            // "a\nb" is written as 3, a colon, then its three bytes.
            key += std::to_string(x.size());
            key += ':';
            key += x;
          } else if constexpr (std::is_same_v<T, double>) {
            // The exact bits, because to_string on a double keeps six decimals and would give
            // 0.0000001 and 0.0000002 the same key.
            key += std::to_string(std::bit_cast<uint64_t>(x));
          } else if constexpr (std::is_same_v<T, int64_t>) {
            key += std::to_string(x);
          }
        },
        v);
  }
  return key;
}

}  // namespace

Result<const Renderer*> Prepare(const Handle& handle, const Statement& st) {
  // The recorded failure wins over a missing handle, and the null test must precede the dialect
  // call below.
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

Result<int64_t> RunCount(const Handle& handle, const Ctx& ctx, const Sql& sql, bool debug) {
  CountMemo* memo = ctx.counts();
  std::string key;
  if (memo != nullptr) {
    key = CountKey(handle, sql);
    // A hit returns before RunQueryEach, so it is neither logged nor stopped by an expired
    // context.
    if (std::optional<int64_t> known = memo->Find(key)) return *known;
  }
  int64_t count = 0;
  bool first = true;
  auto n = RunQueryEach(handle, ctx, sql, debug, [&](const db::RowView& row) {
    // Later rows are passed over; with no row, or a row without cells, the count stays 0.
    if (first && row.size() > 0) count = ReadAs<int64_t>(row, 0);
    first = false;
  });
  // Leaving here keeps a failed read out of the memo, so the next call reads again.
  if (!n.ok()) return n.TakeError();
  if (memo != nullptr) memo->Keep(std::move(key), count);
  return count;
}

}  // namespace lr::query::detail
