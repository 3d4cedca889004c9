/*
 * Checks a request's head line by line without changing or storing it. HeadRefusal cuts the lines,
 * has RequestLineVersion judge the first, then checks each field name and looks closer at Host and
 * Transfer-Encoding. Most faults return 400 at once; counts and the coding's verdict are weighed
 * after the last line, since they depend on the whole head.
 */
#include "internal/server/http/connection/head_check.h"

#include <strings.h>

#include <array>

namespace lr::http {
namespace {

// Builds a lookup table at compile time. Lookups cast to unsigned char, as a plain char may be
// negative for bytes from 0x80 on.
constexpr std::array<bool, 256> CharSet(std::string_view extra, bool letters_digits) {
  std::array<bool, 256> t{};
  if (letters_digits) {
    for (int c = '0'; c <= '9'; ++c) t[c] = true;
    for (int c = 'a'; c <= 'z'; ++c) t[c] = true;
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = true;
  }
  for (char c : extra) t[static_cast<unsigned char>(c)] = true;
  return t;
}
constexpr std::array<bool, 256> kToken = CharSet("!#$%&'*+-.^_`|~", true);
// A host name, an IP literal or address, and a port: what a Host value may hold.
constexpr std::array<bool, 256> kHostChar = CharSet("-._~%!$&'()*+,;=:[]", true);

bool IsName(std::string_view name, std::string_view lower) {
  return name.size() == lower.size() && strncasecmp(name.data(), lower.data(), name.size()) == 0;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The version of a request line "METHOD SP target SP HTTP/D.D", as major * 10 + minor; -1 when
// the line is not one.
int RequestLineVersion(std::string_view line) {
  size_t at = 0;
  while (at < line.size() && kToken[static_cast<unsigned char>(line[at])]) ++at;
  // No method, nothing after it, or a byte that is neither token nor space.
  if (at == 0 || at == line.size() || line[at] != ' ') return -1;
  const size_t target = ++at;
  while (at < line.size()) {
    const auto c = static_cast<unsigned char>(line[at]);
    if (c <= ' ' || c == 0x7f) break;
    ++at;
  }
  // Also catches a doubled space: the target would then be empty.
  if (at == target || at == line.size() || line[at] != ' ') return -1;
  const std::string_view version = line.substr(at + 1);
  if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || !IsDigit(version[5]) ||
      version[6] != '.' || !IsDigit(version[7])) {
    return -1;
  }
  // For "GET / HTTP/1.1" the method ends at 3, the target is the byte at 4, and the version gives
  // 11.
  return (version[5] - '0') * 10 + (version[7] - '0');
}

bool HostIsSound(std::string_view value) {
  // Only the ends are trimmed, so a space inside the value fails. An empty value passes.
  for (char c : Trim(value)) {
    if (!kHostChar[static_cast<unsigned char>(c)]) return false;
  }
  return true;
}

// 0 for chunked alone, 400 when chunked is not the last coding (or comes twice), 501 when
// another coding comes before it.
int CodingRefusal(std::string_view value) {
  int chunked = 0;
  bool other = false;
  bool last_chunked = false;
  while (!value.empty()) {
    const size_t comma = value.find(',');
    const std::string_view coding = Trim(value.substr(0, comma));
    value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
    // Empty list elements do not count: "chunked," still ends with chunked.
    if (coding.empty()) continue;
    last_chunked = IsName(coding, "chunked");
    if (last_chunked) {
      ++chunked;
    } else {
      other = true;
    }
  }
  // "gzip, chunked" gives 501, "chunked, gzip" and "chunked, chunked" give 400, and so does an
  // empty value.
  if (!last_chunked || chunked > 1) return 400;
  return other ? 501 : 0;
}

}  // namespace

int HeadRefusal(std::string_view head) {
  size_t at = 0;
  auto next_line = [&](std::string_view* line) {
    if (at >= head.size()) return false;
    size_t end = head.find('\n', at);
    if (end == std::string_view::npos) end = head.size();
    *line = head.substr(at, end - at);
    if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
    // One past the end when the last line has no line feed, hence the >= test above.
    at = end + 1;
    return true;
  };
  std::string_view line;
  do {
    // Nothing but empty lines: there is no request line to refuse.
    if (!next_line(&line)) return 0;
  } while (line.empty());
  const int version = RequestLineVersion(line);
  // 9 and 10 pass along with 11; HTTP/1.2 gives 12 and HTTP/2.0 gives 20, both refused.
  if (version < 0 || version > 11) return 400;
  // HTTP/1.0 and older may leave the host out, and know no transfer coding.
  const bool old = version < 11;
  int hosts = 0;
  int codings = 0;
  int coding_refusal = 0;
  while (next_line(&line) && !line.empty()) {
    if (line[0] == ' ' || line[0] == '\t') return 400;  // a folded line
    size_t colon = 0;
    while (colon < line.size() && kToken[static_cast<unsigned char>(line[colon])]) ++colon;
    // "Host : a" stops at the space and fails, as does a line without a colon.
    if (colon == 0 || colon == line.size() || line[colon] != ':') return 400;
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = line.substr(colon + 1);
    if (IsName(name, "host")) {
      if (!HostIsSound(value)) return 400;
      ++hosts;
    }
    if (IsName(name, "transfer-encoding")) {
      if (old) return 400;
      ++codings;
      // Kept rather than returned, so that a 400 from a later line or from the counts goes before
      // a 501.
      coding_refusal = CodingRefusal(value);
    }
  }
  if (hosts > 1 || codings > 1 || (hosts == 0 && !old)) return 400;
  return coding_refusal;
}

}  // namespace lr::http
