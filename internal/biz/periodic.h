// A job run on a thread of its own every interval (counted from the end of each run) until Stop.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace lr::biz {

class Periodic final {
 public:
  // The first run comes one interval after the start.
  Periodic(std::chrono::milliseconds every, std::function<void()> job);
  ~Periodic();  // stops
  Periodic(const Periodic&) = delete;
  Periodic& operator=(const Periodic&) = delete;

  // No run starts after this; waits for the one under way. Safe to call twice.
  void Stop();

 private:
  void Loop();

  const std::chrono::milliseconds every_;
  const std::function<void()> job_;
  std::mutex mu_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace lr::biz
