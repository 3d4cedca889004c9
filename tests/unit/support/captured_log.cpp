/*
 * Keeps the logger's console lines in one process-wide list that the query functions search by
 * substring. The logger's callback and the readers share a mutex, as lines may arrive from other
 * threads. CaptureOperationsLog comes first, since it clears the list and installs the callback.
 */
#include "tests/unit/support/captured_log.h"

#include <mutex>
#include <string_view>
#include <vector>

#include "common/log/log.h"

namespace lr::testing {
namespace {

// Outlives every fixture: background threads may still write.
struct CapturedLog {
  std::mutex mu;
  std::vector<std::string> lines;
};

CapturedLog& Captured() {
  static auto* log = new CapturedLog();
  return *log;
}

}  // namespace

bool CaptureOperationsLog(const std::string& log_path) {
  {
    // Released before the logger starts, because the callback locks the same mutex.
    std::lock_guard<std::mutex> lock(Captured().mu);
    Captured().lines.clear();
  }
  lr::log::Config log;
  log.log_path = log_path;
  log.console = [](std::string_view line) {
    std::lock_guard<std::mutex> lock(Captured().mu);
    Captured().lines.emplace_back(line);
  };
  return !lr::log::InitLoggerWith(std::move(log));
}

bool OperationsLogHas(const std::string& fragment) {
  std::lock_guard<std::mutex> lock(Captured().mu);
  for (const auto& line : Captured().lines) {
    if (line.find(fragment) != std::string::npos) return true;
  }
  return false;
}

int OperationsLogCount(const std::string& fragment) {
  std::lock_guard<std::mutex> lock(Captured().mu);
  int n = 0;
  // Adds 1 per matching line, however often the fragment occurs in it.
  for (const auto& line : Captured().lines) n += line.find(fragment) != std::string::npos;
  return n;
}

}  // namespace lr::testing
