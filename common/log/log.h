// The operations log: JSON lines on standard output and in daily files under "./logs/", written
// by repositories, use cases and start-up code.
//
//   lr::log::Warn(ctx, "err", err);
//   lr::log::Info(ctx, "msg", "text", "count", 3);
#pragma once

#include <chrono>
#include <functional>
#include <source_location>
#include <string>
#include <string_view>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/log/value.h"

namespace lr::log {

// Where a log call was made. Built implicitly from the Ctx argument, so the default
// source_location is the caller's line.
struct Site {
  Site(const lr::Ctx& ctx,  // NOLINT: implicit by design
       std::source_location loc = std::source_location::current())
      : ctx(ctx), loc(loc) {}
  const lr::Ctx& ctx;
  std::source_location loc;
};

enum class Level { kInfo, kWarn };

// Writes one line; the values are read as key, value, key, value ...
void Write(Level level, const Site& site, Values kv);

template <class... A>
void Info(Site site, A&&... kv) {
  Write(Level::kInfo, site, MakeValues(std::forward<A>(kv)...));
}

template <class... A>
void Warn(Site site, A&&... kv) {
  Write(Level::kWarn, site, MakeValues(std::forward<A>(kv)...));
}

// Settings of the operations log; the defaults are the ones the server runs with.
struct Config {
  std::string log_path = "./logs/log";    // base of the file names and the link's name
  std::string split_template = "%Y%m%d";  // date part of the file names (local date)
  int max_age_days = 7;                   // older files are deleted after each change of file
  // Test hooks: the clock (default: system clock) and the console (default: standard output).
  std::function<std::chrono::system_clock::time_point()> now;
  std::function<void(std::string_view line)> console;
};

// Builds the process's operations logger with the default settings. Runs once at process start;
// later calls do nothing. When the log file cannot be created it prints the failure on standard
// output and ends the process.
void InitLogger();

// Replaces the process's operations logger (tests, tools). Returns the failure to create the file
// writer and then leaves the previous logger in place.
lr::Error InitLoggerWith(Config config);

// The plain process log: date and time, then the text, on standard error.
void PlainLog(std::string_view text);
// Test hook: where plain lines go (empty: standard error) and the clock (empty: system clock).
void SetPlainLogOutput(std::function<void(std::string_view line)> out,
                       std::function<std::chrono::system_clock::time_point()> now = {});

}  // namespace lr::log
