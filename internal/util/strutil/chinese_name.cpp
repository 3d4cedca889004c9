#include "internal/util/strutil/chinese_name.h"

#include <cstdint>

namespace lr::util {
namespace {

bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsUnicodeSpace(uint32_t cp) {
  switch (cp) {
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case ' ':
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

// Decodes the code point starting at s[i]; len gets its byte count (1 for a stray byte).
uint32_t DecodeAt(std::string_view s, size_t i, size_t& len) {
  const auto b = static_cast<unsigned char>(s[i]);
  size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > s.size()) {
    len = 1;
    return 0xFFFD;
  }
  uint32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
  for (size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c >> 6) != 0x2) {
      len = 1;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  len = n;
  return cp;
}

// The byte length of the white space at the end of s.
size_t TrailingSpace(std::string_view s) {
  size_t i = 0, keep = 0;  // keep: end of the last non-space code point
  while (i < s.size()) {
    size_t len = 0;
    uint32_t cp = DecodeAt(s, i, len);
    i += len;
    if (!IsUnicodeSpace(cp)) keep = i;
  }
  return s.size() - keep;
}

}  // namespace

std::string GetChineseName(std::string_view name) {
  // ASCII letters never occur inside a multi-byte UTF-8 sequence, so a byte scan finds the first.
  size_t letter = 0;
  while (letter < name.size() && !IsAsciiLetter(name[letter])) ++letter;
  if (letter == name.size() || letter == 0) return std::string(name);
  std::string_view head = name.substr(0, letter);
  size_t start = 0;
  while (start < head.size()) {
    size_t len = 0;
    if (!IsUnicodeSpace(DecodeAt(head, start, len))) break;
    start += len;
  }
  head.remove_prefix(start);
  head.remove_suffix(TrailingSpace(head));
  return std::string(head);
}

}  // namespace lr::util
