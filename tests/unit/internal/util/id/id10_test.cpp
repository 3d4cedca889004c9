#include "internal/util/id/id10.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>
#include <vector>

namespace lr::util {
namespace {

constexpr int64_t kTenDigitsMin = 1000000000;
constexpr int64_t kTenDigitsMax = 9999999999;

TEST(Id10Test, KeepsTheChosenDigitPositions) {
  const std::pair<int64_t, int64_t> cases[] = {
      {1234567890123456789, 1239016789},
      {1900000000000000001, 1900000001},
      {1987654321987654321, 1982194321},
  };
  for (const auto& [id, want] : cases) EXPECT_EQ(Id10Digits(id), want) << id;
}

TEST(Id10Test, RepeatsAndStepsBackBecomeTheNextNumber) {
  // Draws that agree in the kept digits, then one lower: each result is one above the last.
  const std::vector<int64_t> draws = {1234567890123456789, 1234567890199996789, 1234567890123456789,
                                      1234567890123450000, 1234567899999999999};
  size_t i = 0;
  Id10Generator gen([&] { return draws[i++]; });
  EXPECT_EQ(gen.Next(), 1239016789);
  EXPECT_EQ(gen.Next(), 1239016790);
  EXPECT_EQ(gen.Next(), 1239016791);
  EXPECT_EQ(gen.Next(), 1239016792);
  EXPECT_EQ(gen.Next(), 1239999999);  // a higher draw is taken as it is
}

void ExpectStrictlyIncreasingTenDigits(const std::vector<int64_t>& ids) {
  for (size_t i = 0; i < ids.size(); ++i) {
    ASSERT_GE(ids[i], kTenDigitsMin) << i;
    ASSERT_LE(ids[i], kTenDigitsMax) << i;
    if (i > 0) {
      ASSERT_LT(ids[i - 1], ids[i]) << i;
    }
  }
}

TEST(Id10Test, BurstNeverRepeats) {
  std::vector<int64_t> ids;
  ids.reserve(100000);
  for (int i = 0; i < 100000; ++i) ids.push_back(GenerateId10());
  ExpectStrictlyIncreasingTenDigits(ids);
}

TEST(Id10Test, SteadyCadenceNeverRepeats) {
  std::vector<int64_t> ids;
  for (int i = 0; i < 300; ++i) {
    ids.push_back(GenerateId10());
    std::this_thread::sleep_for(std::chrono::microseconds(700));
  }
  ExpectStrictlyIncreasingTenDigits(ids);
}

TEST(Id10Test, ConcurrentDrawsAreDistinct) {
  constexpr int kThreads = 4, kEach = 25000;
  std::vector<std::vector<int64_t>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) got[t].push_back(GenerateId10());
    });
  }
  for (auto& th : threads) th.join();
  std::set<int64_t> all;
  for (const auto& ids : got) {
    ExpectStrictlyIncreasingTenDigits(ids);
    all.insert(ids.begin(), ids.end());
  }
  EXPECT_EQ(all.size(), size_t{kThreads} * kEach);
}

// Generators of two processes that start together see the same clock and the same bursts; with
// different slots their values never meet, each stays strictly increasing in its own residue,
// and the jump after a met key keeps the residue too.
TEST(Id10Test, GeneratorsOfDifferentSlotsNeverMeet) {
  // Draws that repeat in the kept digits, as in a burst, then climb.
  auto source = [] {
    return [n = int64_t{0}]() mutable {
      ++n;
      return int64_t{1234567890123456789} + (n % 7 == 0 ? n * 4096 : 0);
    };
  };
  struct Case {
    int64_t stride, slot_a, slot_b;
  } cases[] = {{100, 3, 7}, {100, 0, 99}, {7, 1, 8 + 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stride);
    Id10Generator a(source(), c.stride, c.slot_a), b(source(), c.stride, c.slot_b);
    std::vector<int64_t> from_a, from_b;
    for (int i = 0; i < 20000; ++i) {
      from_a.push_back(a.Next());
      from_b.push_back(b.Next());
      if (i == 5000) {
        a.Skip(kId10RunJump);
        b.Skip(kId10RunJump);
      }
    }
    ExpectStrictlyIncreasingTenDigits(from_a);
    ExpectStrictlyIncreasingTenDigits(from_b);
    for (int64_t v : from_a) ASSERT_EQ(v % c.stride, c.slot_a % c.stride) << v;
    for (int64_t v : from_b) ASSERT_EQ(v % c.stride, c.slot_b % c.stride) << v;
    std::set<int64_t> all(from_a.begin(), from_a.end());
    all.insert(from_b.begin(), from_b.end());
    EXPECT_EQ(all.size(), from_a.size() + from_b.size());
  }
}

// The process's own values keep to the one residue it took at start.
TEST(Id10Test, TheProcessKeepsToOneResidue) {
  const int64_t slot = GenerateId10() % kId10Stride;
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(GenerateId10() % kId10Stride, slot);
}

}  // namespace
}  // namespace lr::util
