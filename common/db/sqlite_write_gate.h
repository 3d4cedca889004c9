// The turn to write on one SQLite database file, shared by every connection this process opens
// on it. SQLite lets one writer in at a time and makes the others poll with growing sleeps; a
// writer waiting here is woken as soon as the one before it is done instead.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace lr::db {

class SqliteWriteGate {
 public:
  using Clock = std::chrono::steady_clock;

  // The gate of the database file at path (already opened, so it can be resolved), one per file
  // for as long as a connection holds it.
  static std::shared_ptr<SqliteWriteGate> For(const std::string& path);

  // Waits for the turn until `until`; false when the time ran out first.
  bool Enter(Clock::time_point until);
  // Hands the turn to the next writer; only the one that entered calls it.
  void Leave();

  // Records the write-ahead log's length in pages after a commit on this file; the length the
  // commit before left, so that a commit can tell how much of the log is its own.
  int SwapLogPages(int pages) { return log_pages_.exchange(pages, std::memory_order_relaxed); }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool held_ = false;  // guarded by mu_
  std::atomic<int> log_pages_{0};
};

}  // namespace lr::db
