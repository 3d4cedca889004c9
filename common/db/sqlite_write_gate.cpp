#include "common/db/sqlite_write_gate.h"

#include <filesystem>
#include <map>

namespace lr::db {

std::shared_ptr<SqliteWriteGate> SqliteWriteGate::For(const std::string& path) {
  // Links and relative names lead to one file: each must find the same gate.
  std::error_code ec;
  std::filesystem::path key = std::filesystem::canonical(path, ec);
  if (ec) key = std::filesystem::absolute(path, ec).lexically_normal();
  static std::mutex mu;
  static std::map<std::string, std::weak_ptr<SqliteWriteGate>> gates;
  std::lock_guard<std::mutex> lock(mu);
  for (auto it = gates.begin(); it != gates.end();) {  // forget files nobody has open
    it = it->second.expired() ? gates.erase(it) : std::next(it);
  }
  std::weak_ptr<SqliteWriteGate>& slot = gates[key.string()];
  std::shared_ptr<SqliteWriteGate> gate = slot.lock();
  if (!gate) {
    gate = std::make_shared<SqliteWriteGate>();
    slot = gate;
  }
  return gate;
}

bool SqliteWriteGate::Enter(Clock::time_point until) {
  std::unique_lock<std::mutex> lock(mu_);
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
