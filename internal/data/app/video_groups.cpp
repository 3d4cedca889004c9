// The newest videos of several categories or albums in one windowed read, and the totals of the
// full groups in one grouped count, instead of a list and a count per group.
#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "internal/data/app/app_repo_impl.h"
#include "internal/data/app/command_rules.h"
#include "internal/data/app/frame.h"

namespace lr::data::frontend {

namespace {

// One group of the grouped count.
struct GroupCount {
  int64_t group = 0;
  int64_t count = 0;
};

}  // namespace

}  // namespace lr::data::frontend

template <>
struct lr::query::ScanFields<lr::data::frontend::GroupCount> {
  static constexpr std::pair<const char*, lr::model::Member<lr::data::frontend::GroupCount>>
      kFields[] = {{"lr_group", &lr::data::frontend::GroupCount::group},
                   {"lr_count", &lr::data::frontend::GroupCount::count}};
};

namespace lr::data::frontend {

namespace {

// The visible videos of the groups (d, with key its group column) numbered newest first within
// each group, joined back to their rows for the first limit places; then the counts of the
// groups whose page came back full, since a short page is its own total (as a single list
// totals it). Only the narrow numbering reads whole groups; full rows are read for the places
// kept.
Result<std::vector<cmd::List<model::Video>>> ReadGroups(const Ctx& ctx, const query::Query& q,
                                                        const query::VideoDo& d,
                                                        const query::Column<int64_t>& key,
                                                        const cmd::VideoGroupsCmd& c) {
  const auto& t = q.Video;
  // VideoList's default order, creation time descending; among equals the higher id first, the
  // order the video indexes keep them in.
  const query::DerivedTable places =
      d.Select(t.ID.As("lr_id"), key.As("lr_group"),
               query::RowNumber({key}, {t.CreatedAt.Desc(), t.ID.Desc()}).As("lr_place"))
          .As("lr_w");
  auto read = t.WithContext(ctx)
                  .Join(places, places.Int("lr_id").EqCol(t.ID))
                  .Select(t.ALL, places.Int("lr_group"))
                  .Order(places.Int("lr_group"), places.Int("lr_place"));
  if (c.limit > 0) read = read.Where(places.Int("lr_place").Lte(c.limit));
  auto rows = read.FindKeyed();
  if (!rows.ok()) return ReadFailed(ctx, WithMsg(kVideoListFailed), rows.error());

  std::unordered_map<int64_t, cmd::List<model::Video>> by_group;
  for (auto& [group, row] : *rows) by_group[group].rows.push_back(std::move(row));
  std::vector<int64_t> full;
  for (auto& [group, list] : by_group) {
    list.total = static_cast<int64_t>(list.rows.size());
    if (c.limit > 0 && list.total == c.limit) full.push_back(group);
  }
  if (!full.empty()) {
    std::vector<GroupCount> counts;
    Error e = d.Where(key.In(full))
                  .Select(key.As("lr_group"), t.ALL.Count().As("lr_count"))
                  .Group(key)
                  .Scan(&counts);
    if (e) return ReadFailed(ctx, WithMsg(kVideoListFailed), e);
    for (const GroupCount& n : counts) by_group[n.group].total = n.count;
  }

  std::vector<cmd::List<model::Video>> out;
  out.reserve(c.ids.size());
  for (auto id = c.ids.begin(); id != c.ids.end(); ++id) {
    auto it = by_group.find(*id);
    if (it == by_group.end()) {
      out.emplace_back();
    } else if (std::find(id + 1, c.ids.end(), *id) != c.ids.end()) {
      out.push_back(it->second);  // a group named again answers again
    } else {
      out.push_back(std::move(it->second));
    }
  }
  return out;
}

}  // namespace

Result<std::vector<cmd::List<model::Video>>> appRepo::CategoryVideoLists(
    const Ctx& ctx, const cmd::VideoGroupsCmd& c) const {
  if (c.ids.empty()) return std::vector<cmd::List<model::Video>>{};
  if (Error e = Checked(Check(cmd::VideoListCmd{.limit = c.limit, .site_id = c.site_id}))) {
    return e;
  }
  auto q = Root(ctx);
  const auto& t = q.Video;
  auto d = t.WithContext(ctx).Where(t.Status.Eq(1), t.SiteID.Eq(c.site_id), t.CategID.In(c.ids));
  return ReadGroups(ctx, q, d, t.CategID, c);
}

Result<std::vector<cmd::List<model::Video>>> appRepo::AlbumVideoLists(
    const Ctx& ctx, const cmd::VideoGroupsCmd& c) const {
  if (c.ids.empty()) return std::vector<cmd::List<model::Video>>{};
  if (Error e = Checked(Check(cmd::VideoListCmd{.limit = c.limit, .site_id = c.site_id}))) {
    return e;
  }
  auto q = Root(ctx);
  const auto& t = q.Video;
  const auto& l = q.AlbumCollection;
  auto d = t.WithContext(ctx)
               .Where(t.Status.Eq(1), t.SiteID.Eq(c.site_id))
               .Join(l, l.ResID.EqCol(t.ID))
               .Where(l.AlbumID.In(c.ids), l.DeletedAt.Eq(0));
  return ReadGroups(ctx, q, d, l.AlbumID, c);
}

}  // namespace lr::data::frontend
