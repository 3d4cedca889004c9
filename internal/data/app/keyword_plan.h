// How a keyword list is read. The keyword rows beside a table give the candidates; when they are
// few, the list starts from them and reaches its rows by key, then sorts and pages them; when they
// are many, the list walks the table's sort index and tests each row against them (a page's rows
// come soon, and its total would cost as many lookups either way). The candidates are read first,
// at most one past the bound, so that their number decides the plan; the matches, their order and
// the totals are the same either way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/data/query/query.h"
#include "internal/repo/app/list.h"

namespace lr::data::frontend {

// Up to this many candidates a page or a draw starts from them: each costs a lookup in a narrow
// index, and beyond this the walk meets a page's rows within a few rows per match.
inline constexpr int64_t kKeywordFewForPage = 5000;
// Up to this many a whole list starts from them: the walk tests every row of the site.
inline constexpr int64_t kKeywordFewForWhole = 50000;

// The bound for a list of limit rows in order.
inline int64_t KeywordFewBound(int64_t limit, std::string_view order) {
  return limit > 0 || order == "random" ? kKeywordFewForPage : kKeywordFewForWhole;
}

// True when the keyword holds no wildcard, no escape and no line feed: the keyword rows' text
// (the searched texts joined by line feeds) then holds it exactly when one of the texts does.
bool KeywordIsPlain(std::string_view keyword);

// The candidates: the ids of the keyword rows of the site whose text is LIKE pattern, at most
// bound + 1 of them (more than bound: too many to start from).
template <class KwDesc>
Result<std::vector<int64_t>> KeywordCandidates(const Ctx& ctx, const KwDesc& k, int64_t site_id,
                                               const std::string& pattern, int64_t bound) {
  std::vector<int64_t> ids;
  Error e = k.WithContext(ctx)
                .Where(k.SiteID.Eq(site_id), k.Doc.Like(pattern))
                .Limit(bound + 1)
                .Pluck(k.ID, &ids);
  if (e) return e;
  return ids;
}

// A video list whose conditions (d) hold the candidates as a list of ids: the ids and sort values
// of the matches are read by key in the narrow index, sorted here (equal values by id in the same
// direction, as the sort index's walk gives them), and only the page's rows (or the draw's picks)
// are read whole, a few at a time; with each, they go there as they are read. The total is the
// number of matches, so no count follows.
Result<repo::app::List<model::Video>> ReadKeywordVideos(
    const Ctx& ctx, const query::Query& q, const query::VideoDo& d, const query::Field& column,
    const std::string& order, int64_t offset, int64_t limit,
    const repo::app::RowSink<model::Video>* each);

}  // namespace lr::data::frontend
