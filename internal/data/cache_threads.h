// A few threads of a cache's own for the work that waits on its server, so that the waits of a
// server that does not answer hold up no request's serving thread. Jobs run in the order given.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lr::data {

class CacheThreads {
 public:
  explicit CacheThreads(size_t count);
  ~CacheThreads();
  CacheThreads(const CacheThreads&) = delete;
  CacheThreads& operator=(const CacheThreads&) = delete;

  // Queues job; once Stop has begun, runs it here.
  void Post(std::function<void()> job);
  // Runs every job still queued, then ends the threads; also on destruction.
  void Stop();

 private:
  void Run();

  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;  // guarded by mu_
  bool stopping_ = false;                   // guarded by mu_
  std::vector<std::thread> threads_;        // last: they start once the rest is made
};

}  // namespace lr::data
