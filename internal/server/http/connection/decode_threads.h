// Long request bodies are decoded on a few threads of their own, so that a serving thread goes
// on with its other connections meanwhile: the request goes on from a task posted back to its
// serving thread, as after a count's commit. Short bodies decode in place, where the hand-over
// would cost more than the work.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lr::http {

// Bodies from this size on are decoded aside.
inline constexpr std::size_t kDecodeAsideBytes = std::size_t{16} << 10;

// The decoding threads of one server. They also bound how many long decodes, and their memory,
// run at once.
class DecodeThreads {
 public:
  // Half the processors, at least 2 and at most 8.
  static std::size_t DefaultCount();

  explicit DecodeThreads(std::size_t count = DefaultCount());
  // Waits for the jobs under way; those still queued are dropped unrun.
  ~DecodeThreads();
  DecodeThreads(const DecodeThreads&) = delete;
  DecodeThreads& operator=(const DecodeThreads&) = delete;

  // Runs job on one of the threads, in the order given; they start with the first job.
  void Post(std::function<void()> job);
  std::size_t count() const { return count_; }

 private:
  void Run();

  const std::size_t count_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

}  // namespace lr::http
