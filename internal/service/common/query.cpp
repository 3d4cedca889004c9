/*
 * Looks up one key in a raw query string. FirstQueryValue cuts the string at each "&" and splits a
 * pair at its first "=" before FormUnescape decodes the two sides, so an escaped %26 or %3D stays
 * part of its text.
 */
#include "internal/service/common/query.h"

namespace lr::service::common {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> FormUnescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // Both digits must exist: for a%2 the test is 3 >= 3, and the text is refused. %41 gives 4 *
      // 16 + 1 = 65, "A".
      if (i + 2 >= s.size()) return std::nullopt;
      int hi = HexValue(s[i + 1]), lo = HexValue(s[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> FirstQueryValue(std::string_view raw_query, std::string_view key) {
  size_t pos = 0;
  while (pos <= raw_query.size()) {
    size_t amp = raw_query.find('&', pos);
    std::string_view pair =
        raw_query.substr(pos, amp == std::string_view::npos ? std::string_view::npos : amp - pos);
    pos = amp == std::string_view::npos ? raw_query.size() + 1 : amp + 1;
    if (pair.empty() || pair.find(';') != std::string_view::npos) continue;
    size_t eq = pair.find('=');
    auto k = FormUnescape(pair.substr(0, eq));
    if (!k || *k != key) continue;
    auto v = FormUnescape(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
    // A broken value does not end the search; a later pair with the same key may still answer.
    if (!v) continue;
    return v;
  }
  return std::nullopt;
}

}  // namespace lr::service::common
