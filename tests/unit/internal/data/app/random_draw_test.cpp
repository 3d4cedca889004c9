// The random draw: how many candidates it picks and that each is picked once.
#include "internal/data/app/random_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace lr::data::frontend {
namespace {

TEST(RandomDrawTest, PicksLimitDistinctCandidatesOrAll) {
  struct Case {
    size_t candidates;
    int64_t limit;
    size_t picks;
  };
  for (const Case& c : std::vector<Case>{
           {7, 5, 5}, {7, 0, 7}, {7, -1, 7}, {7, 7, 7}, {7, 10, 7}, {0, 5, 0}, {1, 1, 1}}) {
    SCOPED_TRACE(std::to_string(c.candidates) + " " + std::to_string(c.limit));
    std::vector<int> pool(c.candidates);
    std::iota(pool.begin(), pool.end(), 0);
    std::vector<int> got = RandomPicks(pool, c.limit);
    EXPECT_EQ(got.size(), c.picks);
    EXPECT_EQ(std::set<int>(got.begin(), got.end()).size(), got.size());
    for (int v : got) EXPECT_LT(static_cast<size_t>(v), c.candidates);
  }
}

// Concurrent draws share the one generator; each index stays below its bound.
TEST(RandomDrawTest, ConcurrentDrawsStayInRange) {
  std::vector<std::thread> threads;
  std::vector<int> bad(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &bad] {
      for (size_t n = 1; n <= 200; ++n) {
        if (DrawIndex(n) >= n) ++bad[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(std::accumulate(bad.begin(), bad.end(), 0), 0);
}

}  // namespace
}  // namespace lr::data::frontend
