// What the use cases rely on from the cache, held the same by both backends: the memory cache
// of one process and the Redis cache that several share. Real clocks: lifetimes here are short
// and the waits leave wide margins on both sides.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "internal/data/memory_cache.h"
#include "internal/data/redis_cache.h"
#include "tests/unit/support/redis_server.h"

namespace lr::data {
namespace {

using namespace std::chrono_literals;
using Value = repo::Cache::Value;

// Runs one set of cache tests against the memory cache and the Redis cache, so that callers may
// rely on the same behaviour from either. The parameter picks the backend in SetUp, and from there
// the tests use only the repo::Cache interface held in cache_. Get, Has and Inc unwrap results and
// report failed calls on the way. The tests cover value kinds, separate key spaces, lifetimes, and
// counters and takes under parallel callers. Those on lifetimes sleep in real time, so their
// durations and waits must be changed together.
enum class Backend { kMemory, kRedis };

const char* Name(Backend b) {
  return b == Backend::kMemory ? "memory" : "redis";
}
// GoogleTest finds this through the namespace of Backend and uses it to print the parameter as a
// word.
void PrintTo(Backend b, std::ostream* os) {
  *os << Name(b);
}
// The result becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores and requires each name to be unique.
std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
  return Name(info.param);
}

class CacheBackendTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    if (GetParam() == Backend::kMemory) {
      MemoryCache::Options o;
      o.sweep_interval = MemoryCache::Duration::zero();
      cache_ = std::make_unique<MemoryCache>(o);
      // Leaves before the Redis check, so the memory tests run on a machine that has no Redis.
      return;
    }
    // GTEST_SKIP returns from SetUp at once and the test body is not run, so no test meets the
    // empty cache_.
    if (auto why = lr::testing::MissingRedis(); !why.empty()) GTEST_SKIP() << why;
    RedisCache::Options o;
    o.pool.endpoint = lr::testing::SharedRedis();
    // The server is shared, so what keeps one test's entries from another's is the prefix, asked
    // for anew in each SetUp.
    o.key_prefix = lr::testing::UniqueRedisPrefix();
    cache_ = std::make_unique<RedisCache>(o);
  }

  // A failed call is recorded by EXPECT and then looks like a missing entry. ASSERT cannot be used
  // here, as it needs a function returning void.
  std::optional<Value> Get(KeySpace space, std::string_view key) {
    auto r = cache_->Get(space, key);
    EXPECT_TRUE(r.ok()) << r.error().message();
    return r.ok() ? *r : std::nullopt;
  }
  bool Has(KeySpace space, std::string_view key) { return Get(space, key).has_value(); }
  // The -1 after a failure is also a possible count, as with ann further down, so it is the EXPECT
  // that marks the failure and not the value.
  int64_t Inc(KeySpace space, std::string_view key, int64_t delta,
              std::optional<repo::Cache::Duration> lifetime = std::nullopt) {
    auto r = cache_->Increment(space, key, delta, lifetime);
    EXPECT_TRUE(r.ok()) << r.error().message();
    return r.ok() ? *r : -1;
  }

  std::unique_ptr<repo::Cache> cache_;
};

TEST_P(CacheBackendTest, ValuesComeBackAsTheKindTheyWerePutAs) {
  struct Case {
    const char* name;
    Value value;
    std::optional<int64_t> as_int;
    std::optional<std::string> as_text;
  };
  // The text 5 must not be readable as an integer, so the kind has to be kept along with the
  // value. The bytes are given with their length of 8, since a plain literal would end at the zero
  // byte; they also hold the line ends and the asterisk that the Redis protocol uses as syntax.
  const Case cases[] = {
      {"integer", int64_t{1}, 1, std::nullopt},
      {"negative", int64_t{-42}, -42, std::nullopt},
      {"largest", int64_t{INT64_MAX}, INT64_MAX, std::nullopt},
      {"text", std::string("tok.en"), std::nullopt, "tok.en"},
      {"text of digits", std::string("5"), std::nullopt, "5"},
      {"empty text", std::string(), std::nullopt, ""},
      {"bytes", std::string("a\0b:\r\n*1", 8), std::nullopt, std::string("a\0b:\r\n*1", 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set and Delete return something that is true only on failure, hence ASSERT_FALSE for a call
    // that must succeed.
    ASSERT_FALSE(cache_->Set(KeySpace::kAccessToken, c.name, c.value));
    EXPECT_EQ(Get(KeySpace::kAccessToken, c.name), c.value);
    // The star unwraps the result and leaves the optional, so an entry of the other kind is a
    // successful answer without a value.
    EXPECT_EQ(*cache_->GetInt(KeySpace::kAccessToken, c.name), c.as_int);
    EXPECT_EQ(*cache_->GetText(KeySpace::kAccessToken, c.name), c.as_text);
    ASSERT_FALSE(cache_->Delete(KeySpace::kAccessToken, c.name));
    EXPECT_FALSE(Has(KeySpace::kAccessToken, c.name));
  }
  // Deleting what is not there is no failure.
  EXPECT_FALSE(cache_->Delete(KeySpace::kAccessToken, "never-set"));
}

TEST_P(CacheBackendTest, KeySpacesNeverMeetWhateverTheKeyText) {
  // Keys that would meet if the spaces were told apart by a bare text joined to the key.
  const std::string keys[] = {"admin", "captcha:admin", "login_failure:", "", "a:b:c"};
  // The same key lives in three spaces at once, and the steps are interleaved: deleting the login
  // counter must leave the other two, and the captcha's 1 must rise to 2 untouched by the 5
  // counted next to it.
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    ASSERT_FALSE(cache_->Set(KeySpace::kCaptcha, key, int64_t{1}));
    EXPECT_EQ(Inc(KeySpace::kLoginFailure, key, 5), 5);
    ASSERT_FALSE(cache_->Set(KeySpace::kAccessToken, key, std::string("tok")));
    EXPECT_FALSE(Has(KeySpace::kCaptcha, "captcha:" + key));
    ASSERT_FALSE(cache_->Delete(KeySpace::kLoginFailure, key));
    EXPECT_EQ(Get(KeySpace::kCaptcha, key), Value(int64_t{1}));
    EXPECT_FALSE(Has(KeySpace::kLoginFailure, key));
    EXPECT_EQ(Get(KeySpace::kAccessToken, key), Value(std::string("tok")));
    EXPECT_EQ(Inc(KeySpace::kCaptcha, key, 1), 2);
    ASSERT_FALSE(cache_->Delete(KeySpace::kCaptcha, key));
    ASSERT_FALSE(cache_->Delete(KeySpace::kAccessToken, key));
  }
}

TEST_P(CacheBackendTest, EntriesLiveTheirOwnLifetimeAndAddWaitsForTheirEnd) {
  ASSERT_TRUE(*cache_->Add(KeySpace::kCaptcha, "ABC123", int64_t{1}, 400ms));
  ASSERT_FALSE(cache_->Set(KeySpace::kCaptcha, "DEFAULT", int64_t{1}));
  // A lifetime of zero is accepted as a success but keeps nothing, as the check on GONE shows.
  ASSERT_FALSE(cache_->Set(KeySpace::kCaptcha, "GONE", int64_t{1}, 0ms));
  EXPECT_FALSE(*cache_->Add(KeySpace::kCaptcha, "ABC123", int64_t{2}, 400ms));
  EXPECT_EQ(Get(KeySpace::kCaptcha, "ABC123"), Value(int64_t{1}));  // the refused add left it
  EXPECT_FALSE(Has(KeySpace::kCaptcha, "GONE"));
  // An add that keeps nothing still tells whether the key was free.
  EXPECT_FALSE(*cache_->Add(KeySpace::kCaptcha, "ABC123", int64_t{1}, 0ms));
  EXPECT_TRUE(*cache_->Add(KeySpace::kCaptcha, "FREE", int64_t{1}, 0ms));
  EXPECT_FALSE(Has(KeySpace::kCaptcha, "FREE"));

  // 600 ms more than the 400 ms of ABC123, so the entry is surely over even if the clocks are
  // coarse. The add that was refused before must then succeed.
  std::this_thread::sleep_for(1s);
  EXPECT_FALSE(Has(KeySpace::kCaptcha, "ABC123"));
  EXPECT_TRUE(Has(KeySpace::kCaptcha, "DEFAULT"));  // the default day
  EXPECT_TRUE(*cache_->Add(KeySpace::kCaptcha, "ABC123", int64_t{1}, 60s));
}

TEST_P(CacheBackendTest, IncrementCountsFromZeroAndRestartsTheLifetime) {
  // The first lifetime would end at 1.2 s. The second increment at 0.7 s moves the end to 1.9 s,
  // so the entry is alive at 1.4 s and gone at 2.6 s. The next increment then starts from zero
  // again.
  EXPECT_EQ(Inc(KeySpace::kLoginFailure, "bob", 1, 1200ms), 1);
  std::this_thread::sleep_for(700ms);
  EXPECT_EQ(Inc(KeySpace::kLoginFailure, "bob", 1, 1200ms), 2);
  // 1.4 s after the first increment, 0.7 s after the second: the second's lifetime holds.
  std::this_thread::sleep_for(700ms);
  EXPECT_EQ(*cache_->GetInt(KeySpace::kLoginFailure, "bob"), 2);
  std::this_thread::sleep_for(1200ms);
  EXPECT_FALSE(Has(KeySpace::kLoginFailure, "bob"));
  EXPECT_EQ(Inc(KeySpace::kLoginFailure, "bob", 1), 1);

  // A text entry counts as 0; so does one of digits put as text.
  for (const char* text : {"not a number", "7", "007", ""}) {
    SCOPED_TRACE(text);
    ASSERT_FALSE(cache_->Set(KeySpace::kLoginFailure, "eve", std::string(text)));
    EXPECT_EQ(*cache_->GetInt(KeySpace::kLoginFailure, "eve"), std::nullopt);
    // Adding 3 to the text 7 gives 3 and not 10, and the entry is an integer from then on.
    EXPECT_EQ(Inc(KeySpace::kLoginFailure, "eve", 3), 3);
    EXPECT_EQ(*cache_->GetInt(KeySpace::kLoginFailure, "eve"), 3);
  }
  // From the 3 left by the loop: 3 - 5 = -2, then 0, then 1. Increment has no floor, and passing
  // through 0 does not disturb the count.
  EXPECT_EQ(Inc(KeySpace::kLoginFailure, "eve", -5), -2);
  EXPECT_EQ(Inc(KeySpace::kLoginFailure, "eve", 2), 0);
  EXPECT_EQ(Inc(KeySpace::kLoginFailure, "eve", 1), 1);
}

TEST_P(CacheBackendTest, ParallelIncrementsAreAllCounted) {
  constexpr int kThreads = 8, kEach = 100;
  std::vector<std::thread> threads;
  std::atomic<int> failed{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) {
        // The workers only count failures, in an atomic, and the checks follow once they have all
        // ended.
        if (!cache_->Increment(KeySpace::kLoginFailure, "admin", 1, 24h).ok()) ++failed;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failed.load(), 0);
  // 8 threads of 100 make 800. A backend that read and wrote in two separate steps would lose some
  // of them and end lower.
  EXPECT_EQ(*cache_->GetInt(KeySpace::kLoginFailure, "admin"), kThreads * kEach);
}

TEST_P(CacheBackendTest, IncrementBelowStopsAtTheLimitAndSaysWhatItFound) {
  const auto below = [&](std::string_view key,
                         std::optional<repo::Cache::Duration> l = std::nullopt) -> int64_t {
    // The answer is the count found before the call, so a value below the limit of 3 means that
    // this call raised it, and 3 means that it was refused.
    auto r = cache_->IncrementBelow(KeySpace::kLoginFailure, key, 3, l);
    EXPECT_TRUE(r.ok()) << r.error().message();
    return r.ok() ? *r : -1;
  };
  // Three calls raise the count from 0 to 3; the last two find 3 and change nothing.
  for (int64_t found : {0, 1, 2, 3, 3}) EXPECT_EQ(below("bob"), found);
  EXPECT_EQ(*cache_->GetInt(KeySpace::kLoginFailure, "bob"), 3);
  // A text counts as 0; an entry that is made dead at once keeps nothing.
  ASSERT_FALSE(cache_->Set(KeySpace::kLoginFailure, "eve", std::string("7")));
  EXPECT_EQ(below("eve"), 0);
  EXPECT_EQ(*cache_->GetInt(KeySpace::kLoginFailure, "eve"), 1);
  EXPECT_EQ(below("gone", 0ms), 0);
  EXPECT_FALSE(Has(KeySpace::kLoginFailure, "gone"));

  // Raising restarts the lifetime; a refused raise leaves it running.
  EXPECT_EQ(below("ann", 1200ms), 0);
  std::this_thread::sleep_for(700ms);
  EXPECT_EQ(below("ann", 1200ms), 1);
  std::this_thread::sleep_for(700ms);
  EXPECT_EQ(*cache_->GetInt(KeySpace::kLoginFailure, "ann"), 2);
  EXPECT_EQ(below("ann", 1200ms), 2);
  // The raise just before, at 1.4 s, set the end to 2.6 s. Had this refused call applied its 60 s,
  // the entry would still be there after the sleep, at 2.9 s.
  EXPECT_EQ(below("ann", 60s), 3);
  std::this_thread::sleep_for(1500ms);
  EXPECT_FALSE(Has(KeySpace::kLoginFailure, "ann"));
}

TEST_P(CacheBackendTest, DecrementPositiveNeverGoesBelowZeroNorMakesAnEntry) {
  EXPECT_EQ(Inc(KeySpace::kLoginFailure, "bob", 3, 1200ms), 3);
  ASSERT_FALSE(cache_->DecrementPositive(KeySpace::kLoginFailure, "bob"));
  EXPECT_EQ(*cache_->GetInt(KeySpace::kLoginFailure, "bob"), 2);
  // A count already below zero is left as it is, neither lowered further nor lifted to zero.
  EXPECT_EQ(Inc(KeySpace::kLoginFailure, "ann", -1), -1);
  ASSERT_FALSE(cache_->DecrementPositive(KeySpace::kLoginFailure, "ann"));
  EXPECT_EQ(*cache_->GetInt(KeySpace::kLoginFailure, "ann"), -1);
  // Down to zero: gone.
  EXPECT_EQ(Inc(KeySpace::kLoginFailure, "joe", 1), 1);
  ASSERT_FALSE(cache_->DecrementPositive(KeySpace::kLoginFailure, "joe"));
  EXPECT_FALSE(Has(KeySpace::kLoginFailure, "joe"));
  ASSERT_FALSE(cache_->DecrementPositive(KeySpace::kLoginFailure, "never-set"));
  EXPECT_FALSE(Has(KeySpace::kLoginFailure, "never-set"));
  ASSERT_FALSE(cache_->Set(KeySpace::kLoginFailure, "eve", std::string("7")));
  ASSERT_FALSE(cache_->DecrementPositive(KeySpace::kLoginFailure, "eve"));
  // Unlike Increment, which treats a text as 0 and replaces it, the decrement leaves a text alone.
  EXPECT_EQ(Get(KeySpace::kLoginFailure, "eve"), Value(std::string("7")));
  // The lifetime runs on: the entry goes when the increment's would.
  std::this_thread::sleep_for(1500ms);
  EXPECT_FALSE(Has(KeySpace::kLoginFailure, "bob"));
}

TEST_P(CacheBackendTest, TakeRemovesTheEntryAndTellsTheLifetimeLeft) {
  ASSERT_FALSE(cache_->Set(KeySpace::kCaptcha, "ABC123", int64_t{1}, 60s));
  auto taken = cache_->Take(KeySpace::kCaptcha, "ABC123");
  ASSERT_TRUE(taken.ok()) << taken.error().message();
  ASSERT_TRUE(taken->has_value());
  // The first star unwraps the result, the second the optional. The lower bound leaves room for a
  // slow run while still ruling out a lifetime that was lost or cut short.
  EXPECT_LE(**taken, 60s);
  EXPECT_GT(**taken, 30s);
  EXPECT_FALSE(Has(KeySpace::kCaptcha, "ABC123"));
  EXPECT_EQ(*cache_->Take(KeySpace::kCaptcha, "ABC123"), std::nullopt);
  EXPECT_EQ(*cache_->Take(KeySpace::kCaptcha, "never-set"), std::nullopt);
  // Another key space's entry of the same text is not taken.
  ASSERT_FALSE(cache_->Set(KeySpace::kAccessToken, "ABC123", int64_t{1}));
  EXPECT_EQ(*cache_->Take(KeySpace::kCaptcha, "ABC123"), std::nullopt);
  EXPECT_TRUE(Has(KeySpace::kAccessToken, "ABC123"));
}

// Finding a value and changing it must be one step. Otherwise two callers could both take the
// single entry, or both find the same count and each believe that they raised it.
TEST_P(CacheBackendTest, ParallelCallersNeverShareOneStep) {
  constexpr int kThreads = 8, kEach = 50, kLimit = 100;
  std::atomic<int> below{0}, takes{0}, failed{0};
  ASSERT_FALSE(cache_->Set(KeySpace::kCaptcha, "ONCE", int64_t{1}, 60s));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      auto taken = cache_->Take(KeySpace::kCaptcha, "ONCE");
      if (!taken.ok()) ++failed;
      if (taken.ok() && *taken) ++takes;
      for (int i = 0; i < kEach; ++i) {
        auto r = cache_->IncrementBelow(KeySpace::kLoginFailure, "admin", kLimit, 24h);
        if (!r.ok()) ++failed;
        if (r.ok() && *r < kLimit) ++below;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(takes.load(), 1);
  // 8 threads of 50 make 400 attempts for 100 places. Exactly 100 may be told a count below the
  // limit, and the counter must stop at that same number.
  EXPECT_EQ(below.load(), kLimit);
  EXPECT_EQ(*cache_->GetInt(KeySpace::kLoginFailure, "admin"), kLimit);
}

// Each test above runs once per value listed. A further backend needs an entry here, a name in
// Name and a branch in SetUp.
INSTANTIATE_TEST_SUITE_P(Backends, CacheBackendTest,
                         ::testing::Values(Backend::kMemory, Backend::kRedis), BackendName);

}  // namespace
}  // namespace lr::data
