// The Redis cache against real servers: the lifetimes the server keeps, two caches (two
// processes) sharing entries, AUTH and SELECT, and a server that goes away, freezes or comes
// back.
#include "internal/data/redis_cache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/redis/pool.h"
#include "tests/unit/support/redis_server.h"
#include "tests/unit/support/wait.h"

namespace lr::data {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

RedisCache::Options On(const redis::Endpoint& endpoint, const std::string& prefix) {
  RedisCache::Options o;
  o.pool.endpoint = endpoint;
  o.key_prefix = prefix;
  return o;
}

// What a command answers on a connection of the test's own.
redis::Reply Raw(const redis::Endpoint& endpoint, const std::vector<std::string_view>& argv) {
  auto r = redis::Pool(lr::testing::PatientPool(endpoint)).Run(argv);
  EXPECT_TRUE(r.ok()) << r.error().message();
  return r.ok() ? *r : redis::Reply{};
}

class SharedRedisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = lr::testing::MissingRedis(); !why.empty()) GTEST_SKIP() << why;
    endpoint_ = lr::testing::SharedRedis();
    prefix_ = lr::testing::UniqueRedisPrefix();
    a_ = std::make_unique<RedisCache>(On(endpoint_, prefix_));
    b_ = std::make_unique<RedisCache>(On(endpoint_, prefix_));
  }
  int64_t Pttl(KeySpace space, std::string_view key) {
    return Raw(endpoint_, {"PTTL", a_->StoredKey(space, key)}).integer;
  }

  redis::Endpoint endpoint_;
  std::string prefix_;
  std::unique_ptr<RedisCache> a_, b_;  // two processes on one server
};

TEST_F(SharedRedisTest, TheServerKeepsEachEntrysLifetime) {
  ASSERT_TRUE(*a_->Add(KeySpace::kCaptcha, "AB12CD", int64_t{1}, 60s));
  ASSERT_FALSE(a_->Set(KeySpace::kAccessToken, "tok", std::string("t")));
  EXPECT_EQ(*a_->Increment(KeySpace::kLoginFailure, "bob", 1, 60s), 1);
  struct Case {
    KeySpace space;
    const char* key;
    std::chrono::milliseconds at_most;
  };
  const Case cases[] = {
      {KeySpace::kCaptcha, "AB12CD", 60s},
      {KeySpace::kAccessToken, "tok", 24h},  // the default
      {KeySpace::kLoginFailure, "bob", 60s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const int64_t left = Pttl(c.space, c.key);
    EXPECT_LE(left, c.at_most.count());
    EXPECT_GT(left, c.at_most.count() - 10000);
  }
  // Every wrong password starts the counter's day again, whichever process counts it.
  EXPECT_EQ(*b_->Increment(KeySpace::kLoginFailure, "bob", 1, 24h), 2);
  EXPECT_GT(Pttl(KeySpace::kLoginFailure, "bob"), (24h - 10s) / 1ms);
}

TEST_F(SharedRedisTest, TwoCachesOnOneServerShareEveryEntry) {
  ASSERT_TRUE(*a_->Add(KeySpace::kCaptcha, "AB12CD", int64_t{1}, 60s));
  EXPECT_FALSE(*b_->Add(KeySpace::kCaptcha, "AB12CD", int64_t{1}, 60s));
  EXPECT_EQ(*b_->GetInt(KeySpace::kCaptcha, "AB12CD"), 1);
  ASSERT_FALSE(b_->Delete(KeySpace::kCaptcha, "AB12CD"));
  EXPECT_FALSE(a_->Get(KeySpace::kCaptcha, "AB12CD")->has_value());

  // Increments from both, at the same time, are all counted.
  std::vector<std::thread> threads;
  for (RedisCache* c : {a_.get(), b_.get(), a_.get(), b_.get()}) {
    threads.emplace_back([c] {
      for (int i = 0; i < 50; ++i) {
        EXPECT_TRUE(c->Increment(KeySpace::kLoginFailure, "admin", 1, 24h).ok());
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(*a_->GetInt(KeySpace::kLoginFailure, "admin"), 200);

  // Another prefix (another installation on the same server) sees none of it.
  RedisCache other(On(endpoint_, lr::testing::UniqueRedisPrefix()));
  EXPECT_FALSE(other.Get(KeySpace::kLoginFailure, "admin")->has_value());
  EXPECT_EQ(Raw(endpoint_, {"GET", prefix_ + "login_failure:admin"}).text, "200");
}

// A request's cache work runs off its serving thread, and work still queued when the cache goes
// runs all the same: each answers a request that waits for it.
TEST_F(SharedRedisTest, PostedWorkRunsOnTheCachesThreadsAndAllOfItBeforeTheCacheGoes) {
  constexpr int kJobs = 40;
  std::mutex mu;
  std::vector<std::thread::id> ran_on;
  int increments = 0;
  RedisCache* cache = a_.get();
  for (int i = 0; i < kJobs; ++i) {
    cache->Post([&] {
      const bool counted = cache->Increment(KeySpace::kLoginFailure, "posted", 1, 60s).ok();
      std::lock_guard<std::mutex> lock(mu);
      ran_on.push_back(std::this_thread::get_id());
      increments += counted ? 1 : 0;
    });
  }
  a_.reset();
  EXPECT_EQ(ran_on.size(), static_cast<size_t>(kJobs));
  EXPECT_EQ(increments, kJobs);
  for (const auto& id : ran_on) EXPECT_NE(id, std::this_thread::get_id());
  EXPECT_EQ(Raw(endpoint_, {"GET", prefix_ + "login_failure:posted"}).text, "40");
}

class PrivateRedisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = lr::testing::MissingRedisServer(); !why.empty()) GTEST_SKIP() << why;
  }

  // Runs op and says how long it took.
  static Clock::duration Timed(const std::function<void()>& op) {
    const auto start = Clock::now();
    op();
    return Clock::now() - start;
  }
};

TEST_F(PrivateRedisTest, ADownOrFrozenServerFailsEachCallInTimeAndTheCacheComesBack) {
  lr::testing::PrivateRedis server;
  ASSERT_GT(server.port(), 0);
  RedisCache cache(On(server.Endpoint(), "lr:"));
  ASSERT_FALSE(cache.Ping());
  ASSERT_FALSE(cache.Set(KeySpace::kCaptcha, "AB12CD", int64_t{1}, 60s));

  // Every operation fails, and none waits longer than the time-out allows.
  const std::vector<std::pair<const char*, std::function<bool()>>> ops = {
      {"get", [&] { return cache.Get(KeySpace::kCaptcha, "AB12CD").ok(); }},
      {"add", [&] { return cache.Add(KeySpace::kCaptcha, "X", int64_t{1}, 60s).ok(); }},
      {"increment", [&] { return cache.Increment(KeySpace::kLoginFailure, "u", 1).ok(); }},
      {"delete", [&] { return !cache.Delete(KeySpace::kCaptcha, "AB12CD"); }},
  };
  const auto expect_failing = [&](const char* state) {
    for (const auto& [name, op] : ops) {
      SCOPED_TRACE(std::string(state) + " " + name);
      bool ok = true;
      EXPECT_LT(Timed([&] { ok = op(); }), 1s);
      EXPECT_FALSE(ok);
    }
  };

  server.Pause();  // connections stay open, nothing answers
  expect_failing("frozen");
  server.Resume();
  EXPECT_TRUE(lr::testing::WaitUntil([&] { return cache.Get(KeySpace::kCaptcha, "AB12CD").ok(); }));

  server.Kill();
  expect_failing("down");
  // Many callers at once while it is down: each still ends in time.
  std::vector<std::thread> callers;
  for (int i = 0; i < 12; ++i) {
    callers.emplace_back([&] {
      bool ok = true;
      EXPECT_LT(Timed([&] { ok = cache.Get(KeySpace::kCaptcha, "AB12CD").ok(); }), 1s);
      EXPECT_FALSE(ok);
    });
  }
  for (auto& t : callers) t.join();

  // Back on the same port (empty: it keeps nothing): the very next call works.
  ASSERT_TRUE(server.Start());
  auto got = cache.Get(KeySpace::kCaptcha, "AB12CD");
  ASSERT_TRUE(got.ok()) << got.error().message();
  EXPECT_FALSE(got->has_value());
  EXPECT_TRUE(*cache.Add(KeySpace::kCaptcha, "AB12CD", int64_t{1}, 60s));
}

TEST_F(PrivateRedisTest, ConnectionsComeBackAfterARestartWithoutAFailedCall) {
  lr::testing::PrivateRedis server;
  RedisCache cache(On(server.Endpoint(), "lr:"));
  // Fill the pool with idle connections, then restart the server under them.
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back(
        [&] { EXPECT_TRUE(cache.Increment(KeySpace::kLoginFailure, "u", 1).ok()); });
  }
  for (auto& t : threads) t.join();
  server.Kill();
  ASSERT_TRUE(server.Start());
  for (int i = 0; i < 8; ++i) {
    auto r = cache.Increment(KeySpace::kLoginFailure, "u", 1);
    ASSERT_TRUE(r.ok()) << i << ": " << r.error().message();
    EXPECT_EQ(*r, i + 1);
  }
}

TEST_F(PrivateRedisTest, AServerAskedForATakenPortGetsAnotherOfItsOwn) {
  // As when two tests pick one port: the second must not take the first one's server for its own
  // (freezing or killing it would stall the other test).
  lr::testing::PrivateRedis first;
  lr::testing::PrivateRedis second("", first.port());
  ASSERT_GT(second.port(), 0);
  EXPECT_NE(second.port(), first.port());
  first.Pause();
  EXPECT_FALSE(RedisCache(On(second.Endpoint(), "lr:")).Ping());
  first.Resume();
  second.Kill();
  EXPECT_FALSE(RedisCache(On(first.Endpoint(), "lr:")).Ping());
}

TEST_F(PrivateRedisTest, NewConnectionsAuthenticateAndSelectTheirDatabase) {
  lr::testing::PrivateRedis server("s3cret-pass");
  redis::Endpoint endpoint = server.Endpoint();
  endpoint.db = 3;
  RedisCache cache(On(endpoint, "lr:"));
  ASSERT_FALSE(cache.Set(KeySpace::kAccessToken, "t", std::string("v")));
  // The entry is in database 3 and nowhere else.
  redis::Endpoint db0 = server.Endpoint();
  EXPECT_TRUE(Raw(db0, {"GET", "lr:access_token:t"}).nil());
  EXPECT_EQ(Raw(endpoint, {"GET", "lr:access_token:t"}).text, "sv");

  struct Case {
    const char* name;
    std::string password;
    const char* says;
  };
  const Case refused[] = {{"no password", "", "NOAUTH"},
                          {"wrong password", "guess-pass", "WRONGPASS"}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    redis::Endpoint e = server.Endpoint();
    e.password = c.password;
    RedisCache wrong(On(e, "lr:"));
    Error err = wrong.Ping();
    ASSERT_TRUE(err);
    EXPECT_NE(err.message().find(c.says), std::string::npos) << err.message();
    EXPECT_NE(err.message().find(server.Address()), std::string::npos) << err.message();
    EXPECT_EQ(err.message().find("s3cret"), std::string::npos) << err.message();
    EXPECT_EQ(err.message().find("guess"), std::string::npos) << err.message();
  }
}

}  // namespace
}  // namespace lr::data
