/*
 * Turns key and value pairs into JSON lines and hands them to a sink or standard error. Log first
 * asks Sample, which checks the level and counts the line without a lock, and then Write builds
 * the text and takes the mutex just for the output. The process-wide logger is an atomic pointer,
 * so once one is installed Global reads it without locking.
 */
#include "internal/util/log/app_log.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <string>
#include <vector>

#include "common/log/json_line.h"

namespace lr::applog {
namespace {

constexpr uint64_t kSampleFirst = 100;
constexpr uint64_t kSampleEvery = 100;

const char* LevelText(Level level) {
  switch (level) {
    case Level::kDebug:
      return "DEBUG";
    case Level::kInfo:
      return "INFO";
    case Level::kWarn:
      return "WARN";
    case Level::kError:
      return "ERROR";
  }
  return "INFO";
}

void WriteStderr(std::string_view line) {
  std::string out(line);
  out.push_back('\n');
  std::string_view rest = out;
  while (!rest.empty()) {
    // write may accept only part of the text, so the loop continues with the rest. An interrupted
    // call is repeated; any other error drops what remains of the line.
    const ssize_t n = ::write(STDERR_FILENO, rest.data(), rest.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    rest.remove_prefix(static_cast<size_t>(n));
  }
}

std::string StackTrace() {
  void* frames[64];
  const int n = ::backtrace(frames, 64);
  char** symbols = ::backtrace_symbols(frames, n);
  std::string out;
  // Frame 0 is this function, 1 is Logger::Write and 2 is Logger::Log.
  for (int i = 3; i < n; ++i) {
    if (!out.empty()) out.push_back('\n');
    out += symbols ? symbols[i] : "?";
  }
  // backtrace_symbols returns a single allocated block, so the strings in it are not freed one by
  // one. It can be null, which free accepts.
  std::free(symbols);
  return out;
}

}  // namespace

Level ParseLevel(std::string_view word) {
  std::string w(word);
  for (char& c : w) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (w == "debug") return Level::kDebug;
  if (w == "warn") return Level::kWarn;
  if (w == "error") return Level::kError;
  return Level::kInfo;
}

Logger::Logger(Level level, Sink sink, Clock clock)
    : level_(level), sink_(std::move(sink)), clock_(std::move(clock)) {}

bool Logger::Admit(Level level, int64_t unix_second) {
  // Warning and error lines are never dropped.
  if (level >= Level::kWarn) return true;
  constexpr int kCountBits = 24;
  constexpr uint64_t kCountMask = (uint64_t{1} << kCountBits) - 1;
  // Second and count share one word so that both change in a single atomic step: the third line of
  // second 5 is stored as (5 << 24) | 3.
  const uint64_t second = static_cast<uint64_t>(unix_second) << kCountBits;
  std::atomic<uint64_t>& w = windows_[static_cast<int>(level)];
  uint64_t seen = w.load(std::memory_order_relaxed);
  uint64_t next;
  do {
    const bool same = (seen & ~kCountMask) == second;
    const uint64_t count = same ? (seen & kCountMask) : 0;
    // A window that fills up keeps its last count: every further line is dropped, as the
    // counts of such a second are far past the first hundred anyway.
    next = second | (count < kCountMask ? count + 1 : count);
  } while (!w.compare_exchange_weak(seen, next, std::memory_order_relaxed));
  const uint64_t count = next & kCountMask;
  // Counts 1 to 100 pass, 101 to 199 are dropped and 200 passes. A full window stays at 16777215,
  // which leaves remainder 15 and is therefore dropped.
  return count <= kSampleFirst || (count - kSampleFirst) % kSampleEvery == 0;
}

std::optional<Logger::TimePoint> Logger::Sample(Level level) {
  // This test comes before Admit, so lines of a disabled level use up no sampling count.
  if (!Enabled(level)) return std::nullopt;
  const auto now = clock_ ? clock_() : std::chrono::system_clock::now();
  const int64_t second = std::chrono::floor<std::chrono::seconds>(now.time_since_epoch()).count();
  if (!Admit(level, second)) return std::nullopt;
  return now;
}

void Logger::Log(Level level, lr::log::Site site, lr::log::Values kv) {
  if (auto now = Sample(level)) Write(level, *now, site, std::move(kv));
}

void Logger::Write(Level level, TimePoint now, lr::log::Site site, lr::log::Values kv) {
  lr::log::JsonLine line;
  line.AddString("level", LevelText(level));
  line.AddString("ts", lr::log::LocalRfc3339(now));
  line.AddString("caller", lr::log::CallerText(site.loc));
  line.AddString("trace.id", site.ctx.trace_id());
  line.AddString("span.id", site.ctx.span_id());
  line.AddPairs(kv);
  if (level >= Level::kError) line.AddString("stacktrace", StackTrace());
  const std::string text = std::move(line).Finish();
  // The sink runs with the lock held, so it must not log through this same logger.
  std::lock_guard<std::mutex> lock(mu_);
  if (sink_) {
    sink_(text);
  } else {
    WriteStderr(text);
  }
}

lr::Result<std::shared_ptr<Logger>> NewLogger(std::string_view level) {
  return std::make_shared<Logger>(ParseLevel(level));
}

namespace {

std::mutex g_global_mu;
std::atomic<Logger*> g_global{nullptr};

// Every logger ever installed stays alive, so a reference from Global() never dangles.
std::vector<std::shared_ptr<Logger>>& Kept() {
  // Allocated with new and never deleted, so loggers outlive static destructors that may still
  // log. Callers hold g_global_mu.
  static auto* kept = new std::vector<std::shared_ptr<Logger>>();
  return *kept;
}

}  // namespace

Logger& Global() {
  Logger* l = g_global.load(std::memory_order_acquire);
  if (l != nullptr) return *l;
  std::lock_guard<std::mutex> lock(g_global_mu);
  // Another thread may have installed a logger while this one waited for the lock.
  l = g_global.load(std::memory_order_relaxed);
  if (l == nullptr) {
    Kept().push_back(std::make_shared<Logger>(Level::kInfo));
    l = Kept().back().get();
    g_global.store(l, std::memory_order_release);
  }
  return *l;
}

void SetGlobal(std::shared_ptr<Logger> logger) {
  if (!logger) return;
  std::lock_guard<std::mutex> lock(g_global_mu);
  // Stored before the pointer is published. Growth of the vector moves the shared pointers, not
  // the loggers they own.
  Kept().push_back(std::move(logger));
  g_global.store(Kept().back().get(), std::memory_order_release);
}

}  // namespace lr::applog
