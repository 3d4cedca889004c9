// Counts of one batch that share statements: run round by round, the shared lists raise every
// resource exactly as much as the counts one by one would, with no resource twice in a list and
// no list over the cap; a resource counted many times is raised by a multiple in one list, and
// the first list holds every resource of its group (it takes their rows first, in key order);
// counts with a role, other increments or too many resources run alone.
#include "internal/data/app/shared_counts.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <limits>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

namespace lr::data::frontend {
namespace {

namespace cmd = repo::app;

cmd::CreateOrUpdatePopCmd One(int64_t id, int32_t module = 1, int64_t view = 1) {
  return {.res_id = id, .module = module, .pop_view = view};
}
cmd::CreateOrUpdatePopCmd Many(std::vector<int64_t> ids, int32_t module = 1, int64_t view = 1) {
  return {.res_id_list = std::move(ids), .module = module, .pop_view = view};
}

std::vector<size_t> Upto(size_t n) {
  std::vector<size_t> v(n);
  std::iota(v.begin(), v.end(), size_t{0});
  return v;
}

constexpr int64_t kHuge = std::numeric_limits<int64_t>::max() / 2 + 1;  // twice leaves 64 bits

struct Case {
  std::string name;
  std::vector<cmd::CreateOrUpdatePopCmd> batch;
  size_t cap;
  std::vector<std::vector<size_t>> groups;  // the members of each group, in order
  std::vector<size_t> rounds = {};          // of each group, when it matters
};

TEST(ShareCountsTest, SharedRoundsRaiseEachResourceAsOftenAsItsCounts) {
  cmd::CreateOrUpdatePopCmd role = One(7, constant::kModulePerson);
  role.role_id = 9;
  const std::vector<Case> cases = {
      {"one resource counted three times, beside another",
       {One(1), One(1), One(2), One(1)},
       250,
       {{0, 1, 2, 3}}},
      {"lists and singles of one module and increments",
       {Many({1, 2, 3}), One(2), Many({3, 4})},
       250,
       {{0, 1, 2}}},
      {"other increments and other modules group apart, a lone count stays alone",
       {One(1), One(1, 1, 2), One(1, 2), One(3), One(4, 2), One(5, 3)},
       250,
       {{0, 3}, {2, 4}}},
      {"a role runs alone, a person without one is shared",
       {role, One(7, constant::kModulePerson), One(8, constant::kModulePerson)},
       250,
       {{1, 2}}},
      {"a count over the cap runs alone; rounds are cut at the cap",
       {Many({1, 2, 3, 4}), Many({1, 2, 3}), One(4), One(1)},
       3,
       {{1, 2, 3}}},
      {"nothing to share", {One(1), One(1, 2)}, 250, {}},
      {"one much-viewed video counted by a whole batch is one list",
       std::vector<cmd::CreateOrUpdatePopCmd>(64, One(9)),
       250,
       {Upto(64)},
       {1}},
      {"a list per multiple, each within the one before",
       {One(5), One(6), One(5), One(5), Many({5, 6, 7}), One(8, 1, 2)},
       250,
       {{0, 1, 2, 3, 4}},
       {3}},
      {"a multiple that leaves 64 bits stands as lists of the plain increments",
       {One(1, 1, kHuge), One(1, 1, kHuge), One(1, 1, kHuge), One(2, 1, kHuge)},
       250,
       {{0, 1, 2, 3}},
       {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<const cmd::CreateOrUpdatePopCmd*> counts;
    for (const auto& x : c.batch) counts.push_back(&x);
    const std::vector<SharedCount> shared = ShareCounts(counts, c.cap);
    ASSERT_EQ(shared.size(), c.groups.size());
    for (size_t g = 0; g < shared.size(); ++g) {
      SCOPED_TRACE(g);
      EXPECT_EQ(shared[g].members, c.groups[g]);
      const cmd::CreateOrUpdatePopCmd& lead = c.batch[shared[g].members.front()];
      std::map<int64_t, int64_t> want, got;
      for (size_t i : shared[g].members) {
        const auto& m = c.batch[i];
        if (m.res_id != 0) {
          ++want[m.res_id];
        } else {
          for (int64_t id : m.res_id_list) ++want[id];
        }
      }
      if (!c.rounds.empty()) {
        EXPECT_EQ(shared[g].rounds.size(), c.rounds[g]);
      }
      for (const cmd::CreateOrUpdatePopCmd& r : shared[g].rounds) {
        EXPECT_EQ(r.res_id, 0);
        EXPECT_EQ(r.role_id, 0);
        EXPECT_EQ(r.module, lead.module);
        // Every increment the same multiple of the lead's.
        ASSERT_EQ(r.pop_view % lead.pop_view, 0);
        const int64_t times = r.pop_view / lead.pop_view;
        EXPECT_EQ(r.pop_like, lead.pop_like * times);
        EXPECT_EQ(r.pop_collection, lead.pop_collection * times);
        EXPECT_EQ(r.pop_share_count, lead.pop_share_count * times);
        EXPECT_TRUE(PopValue(r).has_value());
        EXPECT_LE(r.res_id_list.size(), c.cap);
        EXPECT_FALSE(r.res_id_list.empty());
        const std::set<int64_t> once(r.res_id_list.begin(), r.res_id_list.end());
        EXPECT_EQ(once.size(), r.res_id_list.size()) << "a resource twice in one list";
        EXPECT_TRUE(std::is_sorted(r.res_id_list.begin(), r.res_id_list.end()));
        for (int64_t id : r.res_id_list) got[id] += times;
      }
      if (c.cap >= want.size()) {
        EXPECT_EQ(shared[g].rounds.front().res_id_list.size(), want.size())
            << "the first list holds every resource";
      }
      EXPECT_EQ(got, want);
    }
  }
}

}  // namespace
}  // namespace lr::data::frontend
