// The application log: JSON lines on standard error at the configured level. Every line carries
// "caller", "trace.id" and "span.id" ahead of the call's own pairs.
//
//   lr::applog::Global().Info(ctx, "msg", "[HTTP] server stopping");
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "common/base/result.h"
#include "common/log/log.h"
#include "common/log/value.h"

namespace lr::applog {

enum class Level { kDebug, kInfo, kWarn, kError };

// "debug", "info", "warn", "error" in any case; any other word (the empty one too) is info.
Level ParseLevel(std::string_view word);

class Logger {
 public:
  using Sink = std::function<void(std::string_view line)>;  // one whole line, no line feed
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  // An empty sink writes to standard error; an empty clock is the system clock.
  explicit Logger(Level level, Sink sink = {}, Clock clock = {});

  Level level() const { return level_; }
  bool Enabled(Level level) const { return level >= level_; }

  template <class... A>
  void Debug(lr::log::Site site, A&&... kv) {
    if (Enabled(Level::kDebug))
      Log(Level::kDebug, site, lr::log::MakeValues(std::forward<A>(kv)...));
  }
  template <class... A>
  void Info(lr::log::Site site, A&&... kv) {
    if (Enabled(Level::kInfo)) Log(Level::kInfo, site, lr::log::MakeValues(std::forward<A>(kv)...));
  }
  template <class... A>
  void Warn(lr::log::Site site, A&&... kv) {
    if (Enabled(Level::kWarn)) Log(Level::kWarn, site, lr::log::MakeValues(std::forward<A>(kv)...));
  }
  template <class... A>
  void Error(lr::log::Site site, A&&... kv) {
    if (Enabled(Level::kError))
      Log(Level::kError, site, lr::log::MakeValues(std::forward<A>(kv)...));
  }

  // The values are read as key, value, key, value ...
  void Log(Level level, lr::log::Site site, lr::log::Values kv);

  using TimePoint = std::chrono::system_clock::time_point;
  // Counts one line of the level against the sampling and gives its time when it is to be
  // written (then pass both to Write); empty when the level is off or the line is dropped. Lets
  // a caller skip building values nobody reads.
  std::optional<TimePoint> Sample(Level level);
  // Writes a line that Sample let through. Kept a call of its own: a stack trace starts past it.
  [[gnu::noinline]] void Write(Level level, TimePoint now, lr::log::Site site, lr::log::Values kv);

 private:
  // Debug and info lines are sampled per level and second: the first 100, then every 100th.
  bool Admit(Level level, int64_t unix_second);

  Level level_;
  Sink sink_;
  Clock clock_;
  // Per level: the second (high bits) and the lines counted in it (low 24 bits), so that
  // sampling takes no lock.
  std::atomic<uint64_t> windows_[4] = {};
  std::mutex mu_;  // keeps lines whole and in order at the sink
};

// Builds the application logger for the level word of the configuration.
lr::Result<std::shared_ptr<Logger>> NewLogger(std::string_view level);

// The process-wide logger: an info logger on standard error until SetGlobal replaces it.
// References handed out stay valid for the life of the process.
Logger& Global();
void SetGlobal(std::shared_ptr<Logger> logger);

}  // namespace lr::applog
