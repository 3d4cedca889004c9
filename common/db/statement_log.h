// The statement log of a database handle: plain lines on standard output, chosen by a level
// word. It shows the SQL text with its placeholders and never the bound values, which may be
// passwords or tokens.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "common/base/error.h"

namespace lr::db {

class StatementLog {
 public:
  enum class Level {
    kSilent,  // nothing
    kError,   // failed statements
    kWarn,    // failed statements and slow ones
    kInfo,    // every statement
  };
  using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;
  using WallNow = std::function<std::chrono::system_clock::time_point()>;
  using Sink = std::function<void(std::string_view text)>;

  struct Options {
    Level level = Level::kWarn;
    std::chrono::milliseconds slow_threshold{200};
    Sink sink;             // empty: standard output
    SteadyNow steady_now;  // empty: the steady clock (measures statements)
    WallNow wall_now;      // empty: the system clock (the line's date and time)
  };

  // "info", "error" and "silent" in any case; every other word, the empty one too, is kWarn.
  static Level LevelFromWord(std::string_view word);

  explicit StatementLog(Options options);
  // Logs nothing at all.
  static std::shared_ptr<const StatementLog> Silent();

  std::chrono::steady_clock::time_point Now() const;
  // One finished statement: begun at begin, rows read or changed (-1 when unknown), err its
  // failure or none.
  void Trace(std::string_view sql, std::chrono::steady_clock::time_point begin, int64_t rows,
             const Error& err) const;

  // Statements traced so far, written or not: what a benchmark divides by its requests.
  int64_t statements() const { return statements_.load(std::memory_order_relaxed); }

 private:
  Options options_;
  mutable std::atomic<int64_t> statements_{0};
};

}  // namespace lr::db
