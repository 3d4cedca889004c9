#include "internal/data/app/shared_counts.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <unordered_map>

namespace lr::data::frontend {

namespace cmd = repo::app;

namespace {

auto KeyOf(const cmd::CreateOrUpdatePopCmd& c) {
  return std::tuple(c.module, c.pop_view, c.pop_like, c.pop_collection, c.pop_share_count);
}

bool Shareable(const cmd::CreateOrUpdatePopCmd& c, size_t cap) {
  // A person's role is a second count of another module: such a count runs as it is.
  if (c.module == constant::kModulePerson && c.role_id != 0) return false;
  const size_t n = c.res_id != 0 ? 1 : c.res_id_list.size();
  return n > 0 && n <= cap;
}

}  // namespace

std::vector<SharedCount> ShareCounts(std::span<const cmd::CreateOrUpdatePopCmd* const> counts,
                                     size_t cap) {
  std::vector<SharedCount> groups;
  for (size_t i = 0; i < counts.size(); ++i) {
    const cmd::CreateOrUpdatePopCmd& c = *counts[i];
    if (!Shareable(c, cap)) continue;
    auto same = std::find_if(groups.begin(), groups.end(), [&](const SharedCount& g) {
      return KeyOf(*counts[g.members.front()]) == KeyOf(c);
    });
    if (same == groups.end()) same = groups.emplace(groups.end());
    same->members.push_back(i);
  }
  std::erase_if(groups, [](const SharedCount& g) { return g.members.size() < 2; });

  for (SharedCount& g : groups) {
    const cmd::CreateOrUpdatePopCmd& lead = *counts[g.members.front()];
    // Round k holds each resource's k-th count; its lists are cut at cap.
    std::vector<std::vector<int64_t>> rounds;
    std::unordered_map<int64_t, size_t> seen;  // resource -> counts of it so far
    auto add = [&](int64_t id) {
      const size_t k = seen[id]++;
      if (k == rounds.size()) rounds.emplace_back();
      rounds[k].push_back(id);
    };
    for (size_t i : g.members) {
      const cmd::CreateOrUpdatePopCmd& c = *counts[i];
      if (c.res_id != 0) {
        add(c.res_id);
      } else {
        for (int64_t id : c.res_id_list) add(id);
      }
    }
    for (const std::vector<int64_t>& ids : rounds) {
      for (size_t from = 0; from < ids.size(); from += cap) {
        cmd::CreateOrUpdatePopCmd r{.module = lead.module,
                                    .pop_view = lead.pop_view,
                                    .pop_like = lead.pop_like,
                                    .pop_collection = lead.pop_collection,
                                    .pop_share_count = lead.pop_share_count};
        const size_t to = std::min(ids.size(), from + cap);
        r.res_id_list.assign(ids.begin() + static_cast<std::ptrdiff_t>(from),
                             ids.begin() + static_cast<std::ptrdiff_t>(to));
        g.rounds.push_back(std::move(r));
      }
    }
  }
  return groups;
}

}  // namespace lr::data::frontend
