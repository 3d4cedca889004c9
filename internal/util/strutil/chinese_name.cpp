#include "internal/util/strutil/chinese_name.h"

#include <cstdint>

#include "common/text/utf8.h"

namespace lr::util {
namespace {

bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The byte length of the white space at the end of s.
size_t TrailingSpace(std::string_view s) {
  size_t i = 0, keep = 0;  // keep: end of the last non-space code point
  while (i < s.size()) {
    const text::Rune r = text::DecodeRune(s, i);
    i += r.size;
    if (!text::IsSpace(r.value)) keep = i;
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
    const text::Rune r = text::DecodeRune(head, start);
    if (!text::IsSpace(r.value)) break;
    start += r.size;
  }
  head.remove_prefix(start);
  head.remove_suffix(TrailingSpace(head));
  return std::string(head);
}

}  // namespace lr::util
