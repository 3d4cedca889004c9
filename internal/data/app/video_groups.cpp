// The newest videos of several categories or albums in one read, a bounded index walk per group,
// and the totals of the full groups in one grouped count, instead of a list and a count per
// group.
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "internal/data/app/frame.h"
#include "internal/data/app/narrow_page.h"
#include "internal/data/app/sql_app_repo_impl.h"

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

// Each group's first limit places (every one with limit 0), newest first and among equal
// creation times the higher id first (the order the video indexes keep them in): a bounded walk
// of that group's own index per branch, all branches in one statement, and only the places kept
// read whole by key. Then the totals of the groups whose page came back full, counted from an
// index in one grouped count, since a short page is its own total (as a single list totals it).
// branch(g) selects lr_id and lr_group for group g in that order; count(full) scans the full
// groups' counts. A failure is the database's own.
template <class Branch, class Count>
Result<std::vector<cmd::List<model::Video>>> ReadGroups(const Ctx& ctx, const query::Query& q,
                                                        const Branch& branch, const Count& count,
                                                        const cmd::VideoGroupsCmd& c) {
  const auto& t = q.Video;
  std::vector<int64_t> groups;  // each group once: a group named again answers again
  for (int64_t id : c.ids) {
    if (std::find(groups.begin(), groups.end(), id) == groups.end()) groups.push_back(id);
  }
  std::vector<query::DerivedTable> branches;
  branches.reserve(groups.size());
  for (int64_t g : groups) {
    auto b = branch(g).Order(t.CreatedAt.Desc(), t.ID.Desc());
    if (c.limit > 0) b = b.Limit(c.limit);
    branches.push_back(b.As("lr_b"));
  }
  const query::DerivedTable places = query::UnionAll(branches, "lr_w");
  auto rows = t.WithContext(ctx)
                  .Join(places, places.Int("lr_id").EqCol(t.ID))
                  .JoinsLead()
                  .Select(t.ALL, places.Int("lr_group"))
                  .FindKeyed();
  if (!rows.ok()) return rows.TakeError();

  std::unordered_map<int64_t, cmd::List<model::Video>> by_group;
  for (auto& [group, row] : *rows) by_group[group].rows.push_back(std::move(row));
  std::vector<int64_t> full;
  for (auto& [group, list] : by_group) {
    // The rows come in no particular order; a video linked twice stays beside its twin.
    std::stable_sort(list.rows.begin(), list.rows.end(),
                     [](const model::Video& a, const model::Video& b) {
                       if (a.created_at != b.created_at) return a.created_at > b.created_at;
                       return a.id > b.id;
                     });
    list.total = static_cast<int64_t>(list.rows.size());
    if (c.limit > 0 && list.total == c.limit) full.push_back(group);
  }
  if (!full.empty()) {
    std::vector<GroupCount> counts;
    if (Error e = count(full, &counts)) return e;
    for (const GroupCount& n : counts) by_group[n.group].total = n.count;
  }

  std::vector<cmd::List<model::Video>> out;
  out.reserve(c.ids.size());
  for (auto id = c.ids.begin(); id != c.ids.end(); ++id) {
    auto it = by_group.find(*id);
    if (it == by_group.end()) {
      out.emplace_back();
    } else if (std::find(id + 1, c.ids.end(), *id) != c.ids.end()) {
      out.push_back(it->second);
    } else {
      out.push_back(std::move(it->second));
    }
  }
  return out;
}

}  // namespace

Result<std::vector<cmd::List<model::Video>>> SqlAppRepo::CategoryVideoLists(
    const Ctx& ctx, const cmd::VideoGroupsCmd& c) const {
  if (c.ids.empty()) return std::vector<cmd::List<model::Video>>{};
  auto q = Root(ctx);
  const auto& t = q.Video;
  auto visible =
      t.WithContext(ctx).Where(t.Status.Eq(constant::kStatusEnabled), t.SiteID.Eq(c.site_id));
  // The category's index, walked from its newest video on.
  auto branch = [&](int64_t g) {
    return visible.Where(t.CategID.Eq(g)).Select(t.ID.As("lr_id"), t.CategID.As("lr_group"));
  };
  auto count = [&](const std::vector<int64_t>& full, std::vector<GroupCount>* counts) {
    return visible.Where(t.CategID.In(full))
        .Select(t.CategID.As("lr_group"), t.ALL.Count().As("lr_count"))
        .Group(t.CategID)
        .Scan(counts);
  };
  auto groups = ReadGroups(ctx, q, branch, count, c);
  if (!groups.ok()) return ReadFailed(ctx, WithMsg(kVideoListFailed), groups.error());
  return groups;
}

Result<std::vector<cmd::List<model::Video>>> SqlAppRepo::AlbumVideoLists(
    const Ctx& ctx, const cmd::VideoGroupsCmd& c) const {
  if (c.ids.empty()) return std::vector<cmd::List<model::Video>>{};
  auto q = Root(ctx);
  const auto& t = q.Video;
  const auto& l = q.AlbumCollection;
  // The album's links lead, each video checked and ordered in the narrow index without reading
  // its row.
  auto members = [&](const auto& albums, bool narrow) {
    auto d = t.WithContext(ctx)
                 .Where(t.Status.Eq(constant::kStatusEnabled), t.SiteID.Eq(c.site_id))
                 .Join(l, l.ResID.EqCol(t.ID))
                 .Where(albums, l.DeletedAt.Eq(0));
    return narrow ? d.JoinsLead(kNarrowIndex) : d.JoinsLead();
  };
  auto read = [&](bool narrow) {
    auto branch = [&](int64_t g) {
      return members(l.AlbumID.Eq(g), narrow).Select(t.ID.As("lr_id"), l.AlbumID.As("lr_group"));
    };
    auto count = [&](const std::vector<int64_t>& full, std::vector<GroupCount>* counts) {
      return members(l.AlbumID.In(full), narrow)
          .Select(l.AlbumID.As("lr_group"), t.ALL.Count().As("lr_count"))
          .Group(l.AlbumID)
          .Scan(counts);
    };
    return ReadGroups(ctx, q, branch, count, c);
  };
  auto groups = read(true);
  if (!groups.ok() && groups.error().message().find(kNarrowIndex) != std::string::npos) {
    // A database restored from a dump older than the narrow index lacks it until the next start
    // adds it: the videos are then reached by key alone (slower, same rows).
    groups = read(false);
  }
  if (!groups.ok()) return ReadFailed(ctx, WithMsg(kVideoListFailed), groups.error());
  return groups;
}

}  // namespace lr::data::frontend
