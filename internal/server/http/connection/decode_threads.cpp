#include "internal/server/http/connection/decode_threads.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace lr::http {
namespace {

class DecodeThreads {
 public:
  explicit DecodeThreads(std::size_t count) : count_(count) {
    for (std::size_t i = 0; i < count; ++i) std::thread([this] { Run(); }).detach();
  }

  void Post(std::function<void()> job) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      jobs_.push_back(std::move(job));
    }
    cv_.notify_one();
  }

  std::size_t count() const { return count_; }

 private:
  void Run() {
    while (true) {
      std::function<void()> job;
      {
        std::unique_lock<std::mutex> lock(mu_);
        cv_.wait(lock, [this] { return !jobs_.empty(); });
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
  }

  const std::size_t count_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
};

// Made once and never destroyed: its threads live as long as the process, and a request may
// wait on one of them while the process ends.
DecodeThreads& Threads() {
  static DecodeThreads* const threads =
      new DecodeThreads(std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 2, 8));
  return *threads;
}

}  // namespace

void RunOnDecodeThread(std::function<void()> job) {
  Threads().Post(std::move(job));
}

std::size_t DecodeThreadCount() {
  return Threads().count();
}

}  // namespace lr::http
