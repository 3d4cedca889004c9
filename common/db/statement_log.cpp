/*
 * Counts finished statements and writes an entry for those the level lets through. A caller takes
 * Now before it runs a statement and hands that time to Trace, which measures the duration against
 * a second Now. An entry holds the date, the time and a failure or slowness note, then a line with
 * duration, rows and SQL. It goes to the sink from the options or, without one, to standard output
 * under a lock shared by all logs of the process.
 */
#include "common/db/statement_log.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

#include "common/log/clip.h"

namespace lr::db {
namespace {

// Only a is lowered, so b must be given in lower case: "INFO" matches "info", but nothing matches
// "Info" passed as b.
bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  }
  return true;
}

std::mutex g_stdout_mu;

void WriteStdout(std::string_view text) {
  std::lock_guard<std::mutex> lock(g_stdout_mu);
  std::fwrite(text.data(), 1, text.size(), stdout);
  // Without the flush an entry could sit in the buffer when standard output is a pipe or a file.
  std::fflush(stdout);
}

}  // namespace

StatementLog::Level StatementLog::LevelFromWord(std::string_view word) {
  if (SameWord(word, "info")) return Level::kInfo;
  if (SameWord(word, "error")) return Level::kError;
  if (SameWord(word, "silent")) return Level::kSilent;
  return Level::kWarn;
}

StatementLog::StatementLog(Options options) : options_(std::move(options)) {}

std::shared_ptr<const StatementLog> StatementLog::Silent() {
  static const auto silent = [] {
    Options options;
    options.level = Level::kSilent;
    return std::make_shared<const StatementLog>(std::move(options));
  }();
  return silent;
}

std::chrono::steady_clock::time_point StatementLog::Now() const {
  // A log that writes nothing needs no timing.
  if (options_.level == Level::kSilent) return {};
  return options_.steady_now ? options_.steady_now() : std::chrono::steady_clock::now();
}

void StatementLog::Trace(std::string_view sql, std::chrono::steady_clock::time_point begin,
                         int64_t rows, const Error& err) const {
  statements_.fetch_add(1, std::memory_order_relaxed);
  if (options_.level == Level::kSilent) return;
  const auto elapsed = Now() - begin;
  const bool failed = static_cast<bool>(err);
  // A threshold of zero turns the slow mark off; with 200 ms, a statement of exactly 200 ms is
  // already slow.
  const bool slow = options_.slow_threshold.count() > 0 && elapsed >= options_.slow_threshold;

  std::string head;
  // Failure comes before slowness, so a failed slow statement shows its error. The comparisons
  // rely on the order of Level: at kError a slow success returns below, while at kInfo a fast one
  // goes on with an empty head.
  if (failed) {
    // A failure may quote the statement or a value; the line stays small either way.
    head = log::Clip(err.message());
  } else if (slow && options_.level >= Level::kWarn) {
    head = "SLOW SQL >= " + std::to_string(options_.slow_threshold.count()) + "ms";
  } else if (options_.level != Level::kInfo) {
    return;
  }

  const auto wall = options_.wall_now ? options_.wall_now() : std::chrono::system_clock::now();
  // to_time_t may round or truncate, so flooring first keeps a time of 12:00:00.9 within second
  // 00.
  const std::time_t t =
      std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(wall));
  std::tm tm{};
  localtime_r(&t, &tm);
  char stamp[32];
  const size_t stamp_len = std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &tm);

  const double ms = std::chrono::duration<double, std::milli>(elapsed).count();
  char timing[64];
  if (rows < 0) {
    std::snprintf(timing, sizeof timing, "[%.3fms] [rows:-] ", ms);
  } else {
    std::snprintf(timing, sizeof timing, "[%.3fms] [rows:%lld] ", ms, static_cast<long long>(rows));
  }

  std::string line(stamp, stamp_len);
  if (!head.empty()) {
    line += ' ';
    line += head;
  }
  line += '\n';
  line += timing;
  // A statement built from a long list (a multi-row insert, say) is cut like any quoted text.
  line += log::Clip(sql);
  line += '\n';
  if (options_.sink) {
    // The sink is called without a lock, so it must cope with concurrent calls when threads share
    // the log.
    options_.sink(line);
  } else {
    WriteStdout(line);
  }
}

}  // namespace lr::db
