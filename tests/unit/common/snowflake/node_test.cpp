/*
 * Tests the identifier generator with clocks supplied as functions, so that a full millisecond and
 * a backward step can be staged exactly. Identifiers are taken apart again with the static helpers
 * of Node. The last test uses the shared generator from several threads on its own clock.
 */
#include "common/snowflake/node.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace lr::snowflake {
namespace {

constexpr int64_t kT0 = 1700000000000;  // Unix milliseconds

TEST(SnowflakeNodeTest, LayoutOfAnIdentifier) {
  int64_t now = kT0;
  Node node(1, [&] { return now; });
  const int64_t a = node.Generate();
  const int64_t b = node.Generate();
  now += 1;
  const int64_t c = node.Generate();
  // Time sits above bit 22, the node number starts at bit 12 and the sequence fills the low 12
  // bits, giving 4096 values per millisecond.
  EXPECT_EQ(a, ((kT0 - kEpochMs) << 22) | (1 << 12));
  EXPECT_EQ(Node::TimeMsOf(a), kT0);
  EXPECT_EQ(Node::NodeOf(a), 1);
  EXPECT_EQ(Node::SeqOf(a), 0);
  EXPECT_EQ(Node::SeqOf(b), 1);
  EXPECT_EQ(Node::SeqOf(c), 0);  // a new millisecond restarts the sequence
  EXPECT_EQ(Node::TimeMsOf(c), kT0 + 1);
  EXPECT_EQ(std::to_string(a).size(), 19u);
}

TEST(SnowflakeNodeTest, FullMillisecondWaitsForTheNext) {
  // The clock moves on only after it has been read many times, as a real one would while the
  // generator waits.
  int64_t reads = 0;
  // Reads 1 to 6000 return kT0 and read 6001 returns kT0 + 1. That leaves room for the first 4096
  // identifiers at one read each, after which the next call has to keep reading until the time
  // changes.
  Node node(1, [&] { return kT0 + (++reads > 6000 ? (reads - 6000) / 3000 + 1 : 0); });
  std::vector<int64_t> ids;
  for (int i = 0; i < 5000; ++i) ids.push_back(node.Generate());
  std::set<int64_t> distinct(ids.begin(), ids.end());
  EXPECT_EQ(distinct.size(), ids.size());
  for (size_t i = 1; i < ids.size(); ++i) ASSERT_LT(ids[i - 1], ids[i]) << i;
  EXPECT_GE(Node::TimeMsOf(ids.back()) - Node::TimeMsOf(ids.front()), 1);
  EXPECT_EQ(Node::SeqOf(ids[4095]), 4095);
  EXPECT_EQ(Node::SeqOf(ids[4096]), 0);
  EXPECT_GT(Node::TimeMsOf(ids[4096]), Node::TimeMsOf(ids[4095]));
}

TEST(SnowflakeNodeTest, ClockSteppingBackNeverRepeats) {
  std::vector<int64_t> times = {kT0 + 5, kT0 + 5, kT0 + 2, kT0 + 1, kT0 + 6};
  size_t i = 0;
  // Once the list is used up the last time repeats, so a generator that waits for the clock to
  // catch up still gets kT0 + 6.
  Node node(1, [&] { return times[std::min(i++, times.size() - 1)]; });
  int64_t last = 0;
  for (int k = 0; k < 5; ++k) {
    const int64_t id = node.Generate();
    EXPECT_GT(id, last);
    last = id;
  }
}

TEST(SnowflakeNodeTest, ProcessGeneratorIsUniqueAcrossThreads) {
  constexpr int kThreads = 4, kEach = 25000;
  std::vector<std::vector<int64_t>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each thread appends to its own vector, so only the generator is shared. At 4096 per
      // millisecond, the 100000 identifiers span at least 25 milliseconds.
      for (int i = 0; i < kEach; ++i) got[t].push_back(Default().Generate());
    });
  }
  for (auto& th : threads) th.join();
  std::set<int64_t> all;
  for (const auto& ids : got) {
    for (size_t i = 1; i < ids.size(); ++i) ASSERT_LT(ids[i - 1], ids[i]);
    all.insert(ids.begin(), ids.end());
    EXPECT_EQ(Node::NodeOf(ids.front()), 1);
  }
  EXPECT_EQ(all.size(), size_t{kThreads} * kEach);
}

}  // namespace
}  // namespace lr::snowflake
