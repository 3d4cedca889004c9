// The steps every front-end read shares: the sort key, the page or random draw, and the failure
// mapping (a failed read is logged and answered with InternalServerErr; the database's text
// never reaches the client).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "common/base/error.h"
#include "common/base/result.h"
#include "common/log/log.h"
#include "internal/constant/types.h"
#include "internal/data/app/random_draw.h"
#include "internal/data/query/query.h"
#include "internal/repo/app/list.h"
#include "internal/repo/not_found.h"
#include "internal/xerror/xerror.h"

namespace lr::data::frontend {

// How many rows the random draw picks from.
inline constexpr int64_t kDrawCandidates = 100;
// What a failed video list read answers.
inline constexpr std::string_view kVideoListFailed = "查询视频列表失败";

// A count the repository refuses itself: 400 "INVALID_PARAMETER" with its message. (The
// commands' rules are checked by the use case before they come here.)
Error InvalidCommand(std::string message);

// What a failed read writes to the operations log before InternalServerErr is answered.
struct FailLine {
  enum class Kind { kMsgAndErr, kErrOnly, kNone };
  Kind kind = Kind::kNone;
  std::string_view msg;
};
inline FailLine WithMsg(std::string_view msg) {
  return {FailLine::Kind::kMsgAndErr, msg};
}
inline FailLine ErrOnly() {
  return {FailLine::Kind::kErrOnly, {}};
}
inline FailLine NoLine() {
  return {};
}

// Writes the line (the caller's location) and answers InternalServerErr.
Error ReadFailed(log::Site site, const FailLine& line, const Error& err);

// The sort column: "f_" + sort (the default column when sort is empty) among the table's own
// columns, else 400 "排序字段不存在". The commands' rules admit only such names.
template <class Desc>
Result<query::Field> SortColumn(const Desc& table, const std::string& sort,
                                std::string_view fallback) {
  std::string name = "f_";
  name += sort.empty() ? fallback : std::string_view(sort);
  auto [field, found] = table.GetFieldByName(name);
  if (!found) return xerror::InvalidParam.ErrWithMsg("排序字段不存在");
  return field;
}

// "asc" exactly sorts ascending; every other order, the empty one included, descending.
inline query::Orderable Directed(const query::Field& column, const std::string& order) {
  return order == "asc" ? column.Asc() : column.Desc();
}

// Every row of d (which sets no limit or offset of its own) in its order: their number is the
// total, so no count follows the read.
template <class R>
Result<repo::app::List<R>> ReadAll(log::Site site, const query::TableDo<R>& d,
                                   const FailLine& line) {
  auto rows = d.Find();
  if (!rows.ok()) return ReadFailed(site, line, rows.error());
  const auto total = static_cast<int64_t>(rows->size());
  return repo::app::List<R>{std::move(*rows), total};
}

// One page of d in the order of the sort column, with the total. With each, the rows go there
// as they are read and the list holds none.
template <class R>
Result<repo::app::List<R>> ReadPage(log::Site site, const query::TableDo<R>& d,
                                    const query::Orderable& key, int64_t offset, int64_t limit,
                                    const FailLine& line,
                                    const repo::app::RowSink<R>* each = nullptr) {
  if (each != nullptr) {
    Error sunk;  // the sink's own failure, which is no failed read
    auto total = d.Order(key).FindByPageEach(offset, limit, [&](R&& row) {
      sunk = (*each)(std::move(row));
      return sunk;
    });
    if (sunk) return sunk;
    if (!total.ok()) return ReadFailed(site, line, total.error());
    return repo::app::List<R>{{}, *total};
  }
  if (offset == 0 && limit == 0) return ReadAll(site, d.Order(key), line);
  auto page = d.Order(key).FindByPage(offset, limit);
  if (page.error) return ReadFailed(site, line, page.error);
  return repo::app::List<R>{std::move(page.result), page.count};
}

// The lists that also take order "random": a page, or a draw of limit rows (all when limit is
// below 1 or not below the candidates) from the first kDrawCandidates matches in descending
// order of the sort column, offset ignored, with the total of all matches. A failed draw read
// writes no line.
template <class R>
Result<repo::app::List<R>> ReadPageOrDraw(log::Site site, const query::TableDo<R>& d,
                                          const query::Field& column, const std::string& order,
                                          int64_t offset, int64_t limit, const FailLine& line,
                                          const repo::app::RowSink<R>* each = nullptr) {
  if (order != "random") {
    return ReadPage(site, d, Directed(column, order), offset, limit, line, each);
  }
  auto candidates = d.Order(column.Desc()).FindByPage(0, kDrawCandidates);
  if (candidates.error) return ReadFailed(site, NoLine(), candidates.error);
  repo::app::List<R> out{RandomPicks(std::move(candidates.result), limit), candidates.count};
  if (each == nullptr) return out;
  // A draw is short: it is handed over once made.
  for (R& row : out.rows) {
    if (Error e = (*each)(std::move(row))) return e;
  }
  out.rows.clear();
  return out;
}

// A single-row read: the row, or 404 "RESOURCE_NOT_FOUND" with missing (unlogged), or
// InternalServerErr after the line.
template <class R>
Result<R> MustGet(log::Site site, Result<R> row, std::string_view missing, const FailLine& line) {
  if (row.ok()) return row;
  if (repo::IsNotFound(row.error())) return xerror::ResourceNotFound.ErrWithMsg(missing);
  return ReadFailed(site, line, row.error());
}

}  // namespace lr::data::frontend
