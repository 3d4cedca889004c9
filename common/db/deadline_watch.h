// Cuts running statements short at their deadline. The client libraries block while a statement
// runs, so one background thread keeps the armed deadlines and, when one passes before its
// statement is done, runs that statement's cancel action (a cancel request, a kill sent over a
// connection of its own).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace lr::db {

class DeadlineWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // The process's watch; its thread starts with the first armed deadline and lives as long as
  // the process.
  static DeadlineWatch& Shared();

  DeadlineWatch() = default;
  ~DeadlineWatch();  // stops the thread; nothing may still be armed
  DeadlineWatch(const DeadlineWatch&) = delete;
  DeadlineWatch& operator=(const DeadlineWatch&) = delete;

  // One armed deadline; disarmed when it goes away.
  class Armed {
   public:
    Armed() = default;
    Armed(Armed&& other) noexcept;
    Armed& operator=(Armed&&) = delete;
    ~Armed();
    // Takes the deadline back. True when the cancel action ran (after waiting for it to end, if
    // it is running).
    bool Disarm();

   private:
    friend class DeadlineWatch;
    Armed(DeadlineWatch* watch, uint64_t id) : watch_(watch), id_(id) {}
    DeadlineWatch* watch_ = nullptr;
    uint64_t id_ = 0;
    bool fired_ = false;
  };

  // Runs cancel on the watch's thread once at passes, unless disarmed first. cancel must not
  // arm or disarm anything itself.
  [[nodiscard]] Armed Arm(Clock::time_point at, std::function<void()> cancel);

 private:
  struct Entry {
    Clock::time_point at;
    std::function<void()> cancel;
  };
  bool Disarm(uint64_t id);
  void Run();

  std::mutex mu_;
  std::condition_variable wake_;     // a new earliest deadline, or the stop
  std::condition_variable ended_;    // a cancel action has ended
  std::map<uint64_t, Entry> armed_;  // guarded by mu_
  uint64_t next_id_ = 0;             // guarded by mu_
  std::optional<uint64_t> running_;  // the entry whose cancel runs now; guarded by mu_
  bool stop_ = false;                // guarded by mu_
  std::thread thread_;               // started by the first Arm, under mu_
};

}  // namespace lr::db
