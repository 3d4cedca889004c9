#include "internal/data/app/keyword_plan.h"

#include <algorithm>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>

#include "internal/data/app/frame.h"
#include "internal/data/app/narrow_page.h"

namespace lr::data::frontend {

// One match of a keyword list: its id and its sort value.
struct KeywordHit {
  int64_t id = 0;
  int64_t key = 0;
};

}  // namespace lr::data::frontend

template <>
struct lr::query::ScanFields<lr::data::frontend::KeywordHit> {
  static constexpr std::pair<const char*, lr::model::Member<lr::data::frontend::KeywordHit>>
      kFields[] = {{"lr_id", &lr::data::frontend::KeywordHit::id},
                   {"lr_key", &lr::data::frontend::KeywordHit::key}};
};

namespace lr::data::frontend {

namespace {

// Whole rows read by key at once: a few hundred kilobytes of play sources.
constexpr size_t kKeywordRowsAtOnce = 64;

Error ScanHits(const query::Query& q, const query::VideoDo& led, const query::Field& column,
               std::vector<KeywordHit>* hits) {
  const auto& t = q.Video;
  return led.Select(t.ID.As("lr_id"), column.As("lr_key")).Scan(hits);
}

// The rows of ids, read by key a few at a time, handed to put in the order of ids (an id listed
// twice, a video linked twice, comes twice; one gone since its id was read is left out).
template <class Put>
Error ReadInOrder(const Ctx& ctx, const query::Query& q, std::span<const int64_t> ids, Put put) {
  const auto& t = q.Video;
  for (size_t from = 0; from < ids.size(); from += kKeywordRowsAtOnce) {
    const auto part = ids.subspan(from, std::min(kKeywordRowsAtOnce, ids.size() - from));
    auto rows = t.WithContext(ctx)
                    .Where(t.ID.In(std::vector<int64_t>(part.begin(), part.end())))
                    .ByKey()
                    .Find();
    if (!rows.ok()) return rows.TakeError();
    std::unordered_map<int64_t, model::Video*> by_id;
    for (model::Video& row : *rows) by_id.emplace(row.id, &row);
    for (size_t i = 0; i < part.size(); ++i) {
      auto it = by_id.find(part[i]);
      if (it == by_id.end()) continue;
      // The last time an id comes in this part, its row may move.
      const bool again = std::find(part.begin() + static_cast<std::ptrdiff_t>(i) + 1, part.end(),
                                   part[i]) != part.end();
      if (Error e = put(again ? model::Video(*it->second) : std::move(*it->second))) return e;
    }
  }
  return Error();
}

}  // namespace

bool KeywordIsPlain(std::string_view keyword) {
  return keyword.find_first_of(std::string_view("%_\\\n", 4)) == std::string_view::npos;
}

Result<repo::app::List<model::Video>> ReadKeywordVideos(
    const Ctx& ctx, const query::Query& q, const query::VideoDo& d, const query::Field& column,
    const std::string& order, int64_t offset, int64_t limit,
    const repo::app::RowSink<model::Video>* each) {
  const bool draw = order == "random";
  const FailLine line = draw ? NoLine() : WithMsg(kVideoListFailed);
  std::vector<KeywordHit> hits;
  Error e = ScanHits(q, d.ByKey(kNarrowIndex), column, &hits);
  if (e && e.message().find(kNarrowIndex) != std::string::npos) {
    // A database restored from a dump older than the narrow index lacks it until the next start
    // adds it: the rows are then read by key alone (slower, the same matches).
    e = ScanHits(q, d.ByKey(), column, &hits);
  }
  if (e) return ReadFailed(ctx, line, e);
  // A draw's candidates are the first ones in descending order.
  const bool desc = draw || order != "asc";
  std::stable_sort(hits.begin(), hits.end(), [desc](const KeywordHit& a, const KeywordHit& b) {
    if (a.key != b.key) return desc ? a.key > b.key : a.key < b.key;
    return desc ? a.id > b.id : a.id < b.id;
  });
  repo::app::List<model::Video> out;
  out.total = static_cast<int64_t>(hits.size());
  const size_t n = hits.size();
  const size_t from = draw ? 0 : std::min(n, static_cast<size_t>(std::max<int64_t>(offset, 0)));
  size_t to = n;
  if (draw) {
    to = std::min(n, static_cast<size_t>(kDrawCandidates));
  } else if (limit > 0) {
    to = std::min(n, from + static_cast<size_t>(limit));
  }
  std::vector<int64_t> ids;
  ids.reserve(to - from);
  for (size_t i = from; i < to; ++i) ids.push_back(hits[i].id);
  if (draw) ids = RandomPicks(std::move(ids), limit);
  Error sunk;  // the sink's own failure, which is no failed read
  e = ReadInOrder(ctx, q, ids, [&](model::Video&& row) {
    if (each == nullptr) {
      out.rows.push_back(std::move(row));
      return Error();
    }
    sunk = (*each)(std::move(row));
    return sunk;
  });
  if (sunk) return sunk;
  if (e) return ReadFailed(ctx, line, e);
  return out;
}

}  // namespace lr::data::frontend
