/*
 * Checks that Stop blocks until a started run has ended, that Start refuses work afterwards, and
 * that whatever a run throws is contained. The runs report back to the test through promises and
 * an atomic flag.
 */
#include "internal/biz/harvest_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

namespace lr::biz {
namespace {

TEST(HarvestRunnerTest, StopWaitsForRunsThatSeeTheFlagAndRefusesNewOnes) {
  HarvestRunner runner;
  std::promise<void> started;
  std::atomic<bool> finished{false};
  ASSERT_TRUE(runner.Start([&] {
    started.set_value();
    // A long run: it ends when the stop flag rises.
    while (!runner.Stopping()) std::this_thread::yield();
    finished = true;
  }));
  started.get_future().wait();
  EXPECT_EQ(runner.Active(), 1u);
  runner.Stop();
  EXPECT_TRUE(finished.load()) << "Stop returned before the run ended";
  EXPECT_EQ(runner.Active(), 0u);
  bool ran = false;
  EXPECT_FALSE(runner.Start([&] { ran = true; }));
  EXPECT_FALSE(ran);
}

TEST(HarvestRunnerTest, AFailureEscapingARunIsCaught) {
  HarvestRunner runner;
  std::promise<void> second;
  ASSERT_TRUE(runner.Start([] { throw std::runtime_error("boom"); }));
  // An int is not a std::exception, so a handler for that type alone would miss it.
  ASSERT_TRUE(runner.Start([] { throw 7; }));
  ASSERT_TRUE(runner.Start([&] { second.set_value(); }));
  second.get_future().wait();
  runner.Stop();
  EXPECT_EQ(runner.Active(), 0u);
}

}  // namespace
}  // namespace lr::biz
