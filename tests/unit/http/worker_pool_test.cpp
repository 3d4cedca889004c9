#include "internal/server/http/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace lr::http {
namespace {

// Every worker can be busy at once: as many tasks as threads all start before any ends.
TEST(WorkerPoolTest, TasksRunSideBySideOnEveryThread) {
  struct Case {
    std::size_t asked, threads;
  } cases[] = {{0, 1}, {1, 1}, {4, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    std::mutex mu;
    std::condition_variable cv;
    std::size_t started = 0;
    std::set<std::thread::id> ids;
    {
      WorkerPool pool(c.asked);
      EXPECT_EQ(pool.size(), c.threads);
      for (std::size_t i = 0; i < c.threads; ++i) {
        pool.Post([&] {
          std::unique_lock<std::mutex> lock(mu);
          ++started;
          ids.insert(std::this_thread::get_id());
          cv.notify_all();
          cv.wait(lock, [&] { return started == c.threads; });
        });
      }
    }
    EXPECT_EQ(started, c.threads);
    EXPECT_EQ(ids.size(), c.threads);
  }
}

// Going away runs what is still queued, from every poster, and a task that throws takes
// neither its worker nor the other tasks with it.
TEST(WorkerPoolTest, StopRunsTheQueueAndSurvivesThrowingTasks) {
  constexpr int kPosters = 4, kEach = 200;
  std::atomic<int> ran{0};
  {
    WorkerPool pool(3);
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
      posters.emplace_back([&] {
        for (int i = 0; i < kEach; ++i) {
          if (i % 10 == 0) {
            pool.Post([] { throw std::runtime_error("task failed"); });
          }
          pool.Post([&] { ++ran; });
        }
      });
    }
    for (auto& t : posters) t.join();
  }
  EXPECT_EQ(ran, kPosters * kEach);
}

}  // namespace
}  // namespace lr::http
