/*
 * The turn is one flag under a mutex: Enter waits until it is clear and sets it; Leave clears it
 * and wakes one waiter.
 */
#include "common/db/sqlite_write_gate.h"

#include "common/db/one_per_file.h"

namespace lr::db {

std::shared_ptr<SqliteWriteGate> SqliteWriteGate::For(const std::string& path) {
  return OnePerFile<SqliteWriteGate>(path);
}

bool SqliteWriteGate::Enter(Clock::time_point until) {
  std::unique_lock<std::mutex> lock(mu_);
  // The flag is tested before the time, so a free gate is entered even when until has already
  // passed.
  if (!cv_.wait_until(lock, until, [this] { return !held_; })) return false;
  held_ = true;
  return true;
}

void SqliteWriteGate::Leave() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    held_ = false;
  }
  cv_.notify_one();
}

}  // namespace lr::db
