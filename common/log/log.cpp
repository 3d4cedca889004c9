/*
 * Writes operations log lines as JSON to a file and the console. Write fetches the current logger,
 * builds the line and passes it to Emit, which adds the line feed and sends it to both outputs.
 * InitLoggerWith swaps in a new logger only once its file is open; until then a console-only one
 * serves.
 */
#include "common/log/log.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "common/log/json_line.h"
#include "common/log/rotating_file.h"

namespace lr::log {
namespace {

using TimePoint = std::chrono::system_clock::time_point;

// write may take just part of the bytes, so the loop continues with the rest. An interrupted call
// is retried; any other failure drops the remainder.
void WriteStdout(std::string_view line) {
  while (!line.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, line.data(), line.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    line.remove_prefix(static_cast<size_t>(n));
  }
}

// One operations logger; the file is absent until InitLogger, so code and tests that run without
// it still see their lines on the console.
class OpsLogger {
 public:
  OpsLogger(Config config, std::unique_ptr<RotatingFile> file)
      : config_(std::move(config)), file_(std::move(file)) {}

  TimePoint Now() const { return config_.now ? config_.now() : std::chrono::system_clock::now(); }

  void Emit(std::string line, TimePoint now) {
    line.push_back('\n');
    // Held across both outputs, so concurrent lines do not mix and keep the same order in each.
    std::lock_guard<std::mutex> lock(mu_);
    if (file_) IgnoreError(file_->Write(line, now), "the writer reports its own trouble");
    if (config_.console) {
      config_.console(line);
    } else {
      WriteStdout(line);
    }
  }

 private:
  Config config_;
  std::unique_ptr<RotatingFile> file_;
  std::mutex mu_;
};

std::mutex g_mu;
bool g_initialised = false;

std::shared_ptr<OpsLogger>& CurrentSlot() {
  // Allocated once and not freed, so logging still works from destructors that run at process
  // exit.
  static auto* slot =
      new std::shared_ptr<OpsLogger>(std::make_shared<OpsLogger>(Config{}, nullptr));
  return *slot;
}

std::shared_ptr<OpsLogger> Current() {
  std::lock_guard<std::mutex> lock(g_mu);
  return CurrentSlot();
}

const char* LevelText(Level level) {
  return level == Level::kWarn ? "WARN" : "INFO";
}

}  // namespace

void Write(Level level, const Site& site, Values kv) {
  // The shared pointer keeps this logger alive if another thread replaces it during the call.
  const std::shared_ptr<OpsLogger> logger = Current();
  const TimePoint now = logger->Now();
  const std::string time = LocalDateTime(now);
  if (kv.size() % 2 != 0) {
    // Flag the broken call; its line below still keeps every pair.
    JsonLine warn;
    warn.AddString("level", "WARN");
    warn.AddString("time", time);
    logger->Emit(std::move(warn).Finish(), now);
  }
  JsonLine line;
  line.AddString("level", LevelText(level));
  line.AddString("time", time);
  line.AddString("caller", CallerText(site.loc));
  line.AddPairs(kv);
  logger->Emit(std::move(line).Finish(), now);
}

lr::Error InitLoggerWith(Config config) {
  const TimePoint now = config.now ? config.now() : std::chrono::system_clock::now();
  auto file = RotatingFile::Open(config.log_path, config.split_template, config.max_age_days, now);
  if (!file.ok()) return file.TakeError();
  auto logger = std::make_shared<OpsLogger>(std::move(config), std::move(file).value());
  std::lock_guard<std::mutex> lock(g_mu);
  CurrentSlot() = std::move(logger);
  // Set for loggers installed by tests or tools too, so a later InitLogger leaves them in place.
  g_initialised = true;
  return {};
}

void InitLogger() {
  {
    // The inner scope releases the lock before InitLoggerWith takes the same mutex, which would
    // otherwise deadlock.
    std::lock_guard<std::mutex> lock(g_mu);
    if (g_initialised) return;
  }
  if (lr::Error err = InitLoggerWith(Config{})) {
    std::printf("初始化日志库出错:%s\n", err.message().c_str());
    std::fflush(stdout);
    std::exit(2);
  }
}

}  // namespace lr::log
