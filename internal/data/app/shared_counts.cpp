#include "internal/data/app/shared_counts.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <tuple>

namespace lr::data::frontend {

namespace cmd = repo::app;

namespace {

constexpr int64_t kWeight = 100;  // a like, a collection and a share each weigh 100 views

auto KeyOf(const cmd::CreateOrUpdatePopCmd& c) {
  return std::tuple(c.module, c.pop_view, c.pop_like, c.pop_collection, c.pop_share_count);
}

bool Shareable(const cmd::CreateOrUpdatePopCmd& c, size_t cap) {
  // A person's role is a second count of another module: such a count runs as it is.
  if (c.module == constant::kModulePerson && c.role_id != 0) return false;
  const size_t n = c.res_id != 0 ? 1 : c.res_id_list.size();
  return n > 0 && n <= cap;
}

// A list command (its list still empty) with times the lead's increments, or nothing when one
// of them or its value leaves 64 bits.
std::optional<cmd::CreateOrUpdatePopCmd> Scaled(const cmd::CreateOrUpdatePopCmd& lead,
                                                int64_t times) {
  cmd::CreateOrUpdatePopCmd r{.module = lead.module};
  const std::pair<int64_t, int64_t*> fields[] = {{lead.pop_view, &r.pop_view},
                                                 {lead.pop_like, &r.pop_like},
                                                 {lead.pop_collection, &r.pop_collection},
                                                 {lead.pop_share_count, &r.pop_share_count}};
  for (const auto& [from, to] : fields) {
    if (__builtin_mul_overflow(from, times, to)) return std::nullopt;
  }
  if (!PopValue(r)) return std::nullopt;
  return r;
}

}  // namespace

std::optional<int64_t> PopValue(const cmd::CreateOrUpdatePopCmd& c) {
  int64_t v = c.pop_view;
  for (int64_t n : {c.pop_like, c.pop_collection, c.pop_share_count}) {
    int64_t weighted = 0;
    if (__builtin_mul_overflow(n, kWeight, &weighted)) return std::nullopt;
    if (__builtin_add_overflow(v, weighted, &v)) return std::nullopt;
  }
  return v;
}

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
    // How often the group counts each resource.
    std::map<int64_t, int64_t> times;  // in key order
    for (size_t i : g.members) {
      const cmd::CreateOrUpdatePopCmd& c = *counts[i];
      if (c.res_id != 0) {
        ++times[c.res_id];
      } else {
        for (int64_t id : c.res_id_list) ++times[id];
      }
    }
    std::vector<int64_t> multiples;
    for (const auto& [id, k] : times) multiples.push_back(k);
    std::sort(multiples.begin(), multiples.end());
    multiples.erase(std::unique(multiples.begin(), multiples.end()), multiples.end());
    auto emit = [&](const cmd::CreateOrUpdatePopCmd& increments, const std::vector<int64_t>& ids) {
      for (size_t from = 0; from < ids.size(); from += cap) {
        cmd::CreateOrUpdatePopCmd r = increments;
        const size_t to = std::min(ids.size(), from + cap);
        r.res_id_list.assign(ids.begin() + static_cast<std::ptrdiff_t>(from),
                             ids.begin() + static_cast<std::ptrdiff_t>(to));
        g.rounds.push_back(std::move(r));
      }
    };
    // Layer j raises the resources counted at least multiples[j] times by the step from the
    // multiple below. The first layer holds every resource, so it takes their rows in key order
    // and the later ones only rows it holds already: no order of locks that could deadlock.
    int64_t below = 0;
    for (int64_t k : multiples) {
      std::vector<int64_t> ids;
      for (const auto& [id, n] : times) {
        if (n >= k) ids.push_back(id);
      }
      const int64_t step = k - below;
      below = k;
      if (auto scaled = Scaled(lead, step)) {
        emit(*scaled, ids);
      } else {
        const cmd::CreateOrUpdatePopCmd plain = *Scaled(lead, 1);
        for (int64_t n = 0; n < step; ++n) emit(plain, ids);
      }
    }
  }
  return groups;
}

}  // namespace lr::data::frontend
