/*
 * Checks the in-memory cache's lifetimes, key spaces, counters and sweeping against a clock the
 * tests drive. The fixture gives the cache a function that adds a count of seconds to a fixed
 * start, so a day passes by raising a number. Reads are dereferenced once to reach an optional,
 * which is empty when no usable entry exists. The last test alone leaves sweeping to a background
 * thread.
 */
#include "internal/data/memory_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/unit/support/wait.h"

namespace lr::data {
namespace {

using namespace std::chrono_literals;

// A cache whose clock only moves when the test says so; no sweeping thread.
class CacheTest : public ::testing::Test {
 protected:
  CacheTest() : cache_(Make()) {}
  MemoryCache::Options Make() {
    MemoryCache::Options o;
    o.sweep_interval = MemoryCache::Duration::zero();
    // Evaluated at each call, so Advance also ages entries already stored. It reads start_ and
    // now_s_ through this, which is why cache_ is declared last: both exist before it and outlive
    // it.
    o.now = [this] { return start_ + std::chrono::seconds(now_s_.load()); };
    return o;
  }
  void Advance(std::chrono::seconds d) { now_s_ += d.count(); }

  const MemoryCache::Clock::time_point start_ = MemoryCache::Clock::now();
  std::atomic<int64_t> now_s_{0};
  MemoryCache cache_;
};

TEST_F(CacheTest, EntriesLiveTheirOwnLifetimeOrTheDefaultDay) {
  struct Case {
    const char* name;
    std::optional<MemoryCache::Duration> lifetime;
    std::chrono::seconds still_there, gone;
  };
  const Case cases[] = {
      {"default", std::nullopt, 24h - 1s, 24h},
      {"captcha", 60s, 59s, 60s},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    now_s_ = 0;
    ASSERT_FALSE(cache_.Set(KeySpace::kCaptcha, "K", int64_t{1}, tc.lifetime));
    Advance(tc.still_there);
    EXPECT_EQ(*cache_.GetInt(KeySpace::kCaptcha, "K"), 1);
    // Back to zero, so the second offset also counts from the Set: for captcha the clock reads 60,
    // not 59 + 60. An entry whose age equals its lifetime must already be gone.
    now_s_ = 0;
    Advance(tc.gone);
    EXPECT_FALSE(cache_.Get(KeySpace::kCaptcha, "K")->has_value());
  }
}

TEST_F(CacheTest, KeySpacesNeverMeet) {
  ASSERT_FALSE(cache_.Set(KeySpace::kCaptcha, "admin", int64_t{1}));
  ASSERT_FALSE(cache_.Set(KeySpace::kLoginFailure, "admin", int64_t{5}));
  ASSERT_FALSE(cache_.Set(KeySpace::kAccessToken, "admin", std::string("tok")));
  EXPECT_EQ(*cache_.GetInt(KeySpace::kCaptcha, "admin"), 1);
  EXPECT_EQ(*cache_.GetInt(KeySpace::kLoginFailure, "admin"), 5);
  EXPECT_EQ(*cache_.GetText(KeySpace::kAccessToken, "admin"), "tok");
  ASSERT_FALSE(cache_.Delete(KeySpace::kLoginFailure, "admin"));
  EXPECT_FALSE(cache_.Get(KeySpace::kLoginFailure, "admin")->has_value());
  EXPECT_TRUE(cache_.Get(KeySpace::kCaptcha, "admin")->has_value());
  EXPECT_TRUE(cache_.Get(KeySpace::kAccessToken, "admin")->has_value());
  // Reaching 2 shows that neither the 5 stored under the same name nor its deletion touched this
  // counter.
  EXPECT_EQ(*cache_.Increment(KeySpace::kCaptcha, "admin", 1), 2);
  EXPECT_EQ(*cache_.GetInt(KeySpace::kLoginFailure, "admin"), std::nullopt);
}

TEST_F(CacheTest, AddIsRefusedOnlyWhileALiveEntryHoldsTheKey) {
  EXPECT_TRUE(*cache_.Add(KeySpace::kCaptcha, "ABC123", int64_t{1}, 60s));
  EXPECT_FALSE(*cache_.Add(KeySpace::kCaptcha, "ABC123", int64_t{1}, 60s));
  EXPECT_TRUE(*cache_.Add(KeySpace::kLoginFailure, "ABC123", int64_t{1}, 60s));
  Advance(60s);
  EXPECT_TRUE(*cache_.Add(KeySpace::kCaptcha, "ABC123", int64_t{1}, 60s));
}

TEST_F(CacheTest, IncrementCountsFromZeroAndRestartsTheLifetime) {
  struct Step {
    std::chrono::seconds advance;
    int64_t expect;
  };
  // A missing counter starts at 1; each increment restarts the 24 hours; a lapsed one restarts.
  const Step steps[] = {{0s, 1}, {23h, 2}, {23h, 3}, {24h, 1}};
  // The clock reads 0, 23, 46 and 70 hours. At 46 the last increment is 23 hours old, so the count
  // goes on to 3; at 70 it is exactly 24 hours old, so counting starts over.
  for (const Step& s : steps) {
    Advance(s.advance);
    EXPECT_EQ(*cache_.Increment(KeySpace::kLoginFailure, "bob", 1, 24h), s.expect);
  }
  // Text under a counter's key reads as empty, not as an error, and Increment counts from zero
  // over it.
  ASSERT_FALSE(cache_.Set(KeySpace::kLoginFailure, "eve", std::string("not a number")));
  EXPECT_EQ(*cache_.GetInt(KeySpace::kLoginFailure, "eve"), std::nullopt);
  EXPECT_EQ(*cache_.Increment(KeySpace::kLoginFailure, "eve", 1), 1);
}

TEST_F(CacheTest, SweepDropsOnlyExpiredEntries) {
  ASSERT_FALSE(cache_.Set(KeySpace::kCaptcha, "a", int64_t{1}, 60s));
  ASSERT_FALSE(cache_.Set(KeySpace::kCaptcha, "b", int64_t{1}, 120s));
  ASSERT_FALSE(cache_.Set(KeySpace::kAccessToken, "c", std::string("x")));
  Advance(90s);
  // At 90 seconds a is past its 60, b has 30 left and c has the default day. Size still counts a
  // until Sweep removes it.
  EXPECT_EQ(cache_.Size(), 3u);
  EXPECT_EQ(cache_.Sweep(), 1u);
  EXPECT_EQ(cache_.Size(), 2u);
  EXPECT_TRUE(cache_.Get(KeySpace::kCaptcha, "b")->has_value());
}

TEST_F(CacheTest, ParallelIncrementsAreAllCounted) {
  constexpr int kThreads = 8, kEach = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) {
        EXPECT_TRUE(cache_.Increment(KeySpace::kLoginFailure, "admin", 1, 24h).ok());
      }
    });
  }
  for (auto& th : threads) th.join();
  // 8 * 2000 = 16000; an update lost between two threads would leave less.
  EXPECT_EQ(*cache_.GetInt(KeySpace::kLoginFailure, "admin"), kThreads * kEach);
}

TEST(CacheSweeper, BackgroundThreadSweepsAndStopsWithTheCache) {
  // Declared before the cache, whose thread reads them through the clock, so they are destroyed
  // after it.
  std::atomic<int64_t> now_s{0};
  const auto start = MemoryCache::Clock::now();
  MemoryCache::Options o;
  o.sweep_interval = 1ms;
  o.now = [&] { return start + std::chrono::seconds(now_s.load()); };
  MemoryCache cache(o);
  ASSERT_FALSE(cache.Set(KeySpace::kCaptcha, "a", int64_t{1}, 60s));
  now_s = 61;
  // Nothing here calls Sweep or Get, so the size can reach 0 only through the background thread.
  EXPECT_TRUE(lr::testing::WaitUntil([&] { return cache.Size() == 0; }));
}

}  // namespace
}  // namespace lr::data
