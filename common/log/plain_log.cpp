/*
 * Writes one timestamped line at a time to the installed output, or to standard error when none is
 * set. One mutex covers both the two hooks and the whole of a write, so lines from several threads
 * do not mix.
 */
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <mutex>

#include "common/log/log.h"

namespace lr::log {
namespace {

std::mutex g_plain_mu;
std::function<void(std::string_view)> g_plain_out;
std::function<std::chrono::system_clock::time_point()> g_plain_now;

}  // namespace

void SetPlainLogOutput(std::function<void(std::string_view line)> out,
                       std::function<std::chrono::system_clock::time_point()> now) {
  std::lock_guard<std::mutex> lock(g_plain_mu);
  g_plain_out = std::move(out);
  g_plain_now = std::move(now);
}

// Both hooks run with the mutex held, so neither may call back into PlainLog or SetPlainLogOutput.
void PlainLog(std::string_view text) {
  std::lock_guard<std::mutex> lock(g_plain_mu);
  const auto now = g_plain_now ? g_plain_now() : std::chrono::system_clock::now();
  const std::time_t s =
      std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(now));
  std::tm tm{};
  localtime_r(&s, &tm);
  char stamp[32];
  const size_t n = std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S ", &tm);
  std::string line(stamp, n);
  line.append(text);
  // The stamp keeps the line non-empty even for empty text, so back() is valid here.
  if (line.back() != '\n') line.push_back('\n');
  if (g_plain_out) {
    g_plain_out(line);
    return;
  }
  std::string_view rest = line;
  while (!rest.empty()) {
    const ssize_t w = ::write(STDERR_FILENO, rest.data(), rest.size());
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    rest.remove_prefix(static_cast<size_t>(w));
  }
}

}  // namespace lr::log
