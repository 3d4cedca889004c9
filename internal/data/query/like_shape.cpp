#include "internal/data/query/like_shape.h"

namespace lr::query {
namespace {

// The bytes of the character at at, read as SQLite reads one (and counts it in length()): a
// lead byte and the continuation bytes after it.
size_t CharBytes(std::string_view s, size_t at) {
  size_t n = 1;
  if (static_cast<unsigned char>(s[at]) >= 0xC0) {
    while (at + n < s.size() && (static_cast<unsigned char>(s[at + n]) & 0xC0) == 0x80) ++n;
  }
  return n;
}

}  // namespace

LikeShape ShapeLike(std::string_view pattern) {
  LikeShape out;
  out.pattern.reserve(pattern.size());
  size_t ones = 0;   // "_"s of the wildcard run being read
  bool any = false;  // a "%" in it
  auto flush = [&] {
    out.pattern.append(ones, '_');
    if (any) out.pattern += '%';
    out.least += ones;
    ones = 0;
    any = false;
  };
  for (size_t at = 0; at < pattern.size();) {
    const char c = pattern[at];
    if (c == '%') {
      any = true;
      ++at;
      continue;
    }
    if (c == '_') {
      ++ones;
      ++at;
      continue;
    }
    flush();
    // One literal character, with the escape before it when there is one (a lone escape at the
    // end stays as it is: each engine has its own reading of it).
    size_t n = CharBytes(pattern, at);
    if (c == '\\' && at + 1 < pattern.size()) n = 1 + CharBytes(pattern, at + 1);
    out.pattern.append(pattern.substr(at, n));
    ++out.least;
    at += n;
  }
  flush();
  return out;
}

}  // namespace lr::query
