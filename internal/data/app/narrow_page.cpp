#include "internal/data/app/narrow_page.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "internal/data/app/frame.h"

namespace lr::data::frontend {

namespace {

// The rows at offset..offset+limit (limit 0: to the end) of led in the order of column, then id,
// both in the direction given. The ids are chosen in a derived table; its rows are joined back
// to the videos, which come in no particular order and are put in the chosen one here.
Result<std::vector<model::Video>> PageRows(const Ctx& ctx, const query::Query& q,
                                           const query::VideoDo& led, const query::Field& column,
                                           bool desc, int64_t offset, int64_t limit) {
  const auto& t = q.Video;
  const query::DerivedTable page =
      led.Select(t.ID.As("lr_id"), column.As("lr_key"))
          .Order(desc ? column.Desc() : column.Asc(), desc ? t.ID.Desc() : t.ID.Asc())
          .Offset(offset)
          .Limit(limit)
          .As("lr_p");
  auto keyed = t.WithContext(ctx)
                   .Join(page, page.Int("lr_id").EqCol(t.ID))
                   .JoinsLead()
                   .Select(t.ALL, page.Int("lr_key"))
                   .FindKeyed();
  if (!keyed.ok()) return keyed.TakeError();
  // A video linked twice comes twice: the two rows are equal and stay side by side.
  std::stable_sort(keyed->begin(), keyed->end(), [desc](const auto& a, const auto& b) {
    if (a.first != b.first) return desc ? a.first > b.first : a.first < b.first;
    return desc ? a.second.id > b.second.id : a.second.id < b.second.id;
  });
  std::vector<model::Video> rows;
  rows.reserve(keyed->size());
  for (auto& entry : *keyed) rows.push_back(std::move(entry.second));
  return rows;
}

// One candidate of a draw, and the number of all matches beside it.
struct Candidate {
  int64_t id = 0;
  int64_t total = 0;
};

}  // namespace

}  // namespace lr::data::frontend

template <>
struct lr::query::ScanFields<lr::data::frontend::Candidate> {
  static constexpr std::pair<const char*, lr::model::Member<lr::data::frontend::Candidate>>
      kFields[] = {{"lr_id", &lr::data::frontend::Candidate::id},
                   {"lr_total", &lr::data::frontend::Candidate::total}};
};

namespace lr::data::frontend {

namespace {

// The draw: the first candidates' ids in descending order of column, then id, with the total of
// all matches in the same read; limit of them picked; and only the picks read whole, by key, in
// the order drawn. A video linked twice may be picked twice.
Result<repo::app::List<model::Video>> DrawRows(const Ctx& ctx, const query::Query& q,
                                               const query::VideoDo& led,
                                               const query::Field& column, int64_t limit) {
  const auto& t = q.Video;
  std::vector<Candidate> candidates;
  Error e = led.Select(t.ID.As("lr_id"), query::CountOver().As("lr_total"))
                .Order(column.Desc(), t.ID.Desc())
                .Limit(kDrawCandidates)
                .Scan(&candidates);
  if (e) return e;
  repo::app::List<model::Video> out;
  if (candidates.empty()) return out;
  out.total = candidates.front().total;
  std::vector<int64_t> ids;
  ids.reserve(candidates.size());
  for (const Candidate& c : candidates) ids.push_back(c.id);
  ids = RandomPicks(std::move(ids), limit);
  auto rows = t.WithContext(ctx).Where(t.ID.In(ids)).ByKey().Find();
  if (!rows.ok()) return rows.TakeError();
  std::unordered_map<int64_t, const model::Video*> by_id;
  for (const model::Video& row : *rows) by_id.emplace(row.id, &row);
  out.rows.reserve(ids.size());
  for (int64_t id : ids) {
    // A pick gone since it was drawn is left out.
    if (auto it = by_id.find(id); it != by_id.end()) out.rows.push_back(*it->second);
  }
  return out;
}

}  // namespace

Result<repo::app::List<model::Video>> ReadNarrowPage(const Ctx& ctx, const query::Query& q,
                                                     const query::VideoDo& d,
                                                     const query::Field& column,
                                                     const std::string& order, int64_t offset,
                                                     int64_t limit) {
  query::VideoDo led = d.JoinsLead(kNarrowIndex);
  // The draw picks limit rows among the first candidates, offset playing no part.
  const bool draw = order == "random";
  if (draw) {
    auto drawn = DrawRows(ctx, q, led, column, limit);
    if (!drawn.ok() && !d.statement().joins.empty() &&
        drawn.error().message().find(kNarrowIndex) != std::string::npos) {
      drawn = DrawRows(ctx, q, d.JoinsLead(), column, limit);  // as below
    }
    if (!drawn.ok()) return ReadFailed(ctx, NoLine(), drawn.error());
    return drawn;
  }
  const int64_t from = draw ? 0 : offset;
  const int64_t take = draw ? kDrawCandidates : limit;
  const bool desc = draw || order != "asc";
  const FailLine line = draw ? NoLine() : WithMsg(kVideoListFailed);
  auto rows = PageRows(ctx, q, led, column, desc, from, take);
  if (!rows.ok() && !d.statement().joins.empty() &&
      rows.error().message().find(kNarrowIndex) != std::string::npos) {
    // A database restored from a dump taken before the narrow index existed lacks it until
    // the next start adds it, and a read that names it fails: the videos are then reached by
    // key alone (slower, same rows). Any other failure is not worth a second read.
    led = d.JoinsLead();
    rows = PageRows(ctx, q, led, column, desc, from, take);
  }
  if (!rows.ok()) return ReadFailed(ctx, line, rows.error());
  repo::app::List<model::Video> out;
  const auto n = static_cast<int64_t>(rows->size());
  // A page that is neither empty nor full is the last one: its end is the total.
  if (take > 0 && n > 0 && n < take) {
    out.total = std::max<int64_t>(from, 0) + n;
  } else {
    auto count = led.Count();
    if (!count.ok()) return ReadFailed(ctx, line, count.error());
    out.total = *count;
  }
  out.rows = draw ? RandomPicks(std::move(*rows), limit) : std::move(*rows);
  return out;
}

}  // namespace lr::data::frontend
