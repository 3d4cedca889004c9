/*
 * Walks a request head line by line without copying it and decides whether its framing is
 * unambiguous. It skips leading empty lines, reads the version off the end of the request line,
 * then checks each field line and counts the Host and Transfer-Encoding fields until the blank
 * line.
 */
#include "internal/server/http/head_check.h"

#include <strings.h>

#include <array>

namespace lr::http {
namespace {

constexpr std::array<bool, 256> TokenChars() {
  std::array<bool, 256> t{};
  for (int c = '0'; c <= '9'; ++c) t[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = true;
  for (char c : std::string_view("!#$%&'*+-.^_`|~")) t[static_cast<unsigned char>(c)] = true;
  return t;
}
constexpr std::array<bool, 256> kToken = TokenChars();

bool IsName(std::string_view name, std::string_view lower) {
  // The sizes are compared first because the views are not null-terminated and strncasecmp needs a
  // shared length.
  return name.size() == lower.size() && strncasecmp(name.data(), lower.data(), name.size()) == 0;
}

}  // namespace

bool HeadIsSound(std::string_view head) {
  size_t at = 0;
  auto next_line = [&](std::string_view* line) {
    if (at >= head.size()) return false;
    size_t end = head.find('\n', at);
    if (end == std::string_view::npos) end = head.size();
    *line = head.substr(at, end - at);
    if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
    // After a last line without a newline this lies past the end, which the test at the top of the
    // next call catches.
    at = end + 1;
    return true;
  };
  std::string_view line;
  do {
    // A head that is empty or holds only empty lines breaks no rule.
    if (!next_line(&line)) return true;
  } while (line.empty());
  // HTTP/1.0 and older may leave the host out.
  const bool needs_host = !(line.size() >= 8 && (line.substr(line.size() - 8) == "HTTP/1.0" ||
                                                 line.substr(line.size() - 8, 7) == "HTTP/0."));
  int hosts = 0;
  int codings = 0;
  while (next_line(&line) && !line.empty()) {
    if (line[0] == ' ' || line[0] == '\t') return false;  // a folded line
    size_t colon = 0;
    while (colon < line.size() && kToken[static_cast<unsigned char>(line[colon])]) ++colon;
    // In "Host : a" the scan stops at the space, index 4, which is not a colon, so the head is
    // refused.
    if (colon == 0 || colon == line.size() || line[colon] != ':') return false;
    const std::string_view name = line.substr(0, colon);
    if (IsName(name, "host")) ++hosts;
    if (IsName(name, "transfer-encoding")) ++codings;
  }
  return hosts <= 1 && codings <= 1 && (hosts == 1 || !needs_host);
}

}  // namespace lr::http
