/*
 * Decodes, checks, repairs and encodes UTF-8. DecodeRune sets the rule for the rest: an ill-formed
 * sequence uses up one byte and reading resumes at the next, so counting, checking and repairing
 * agree on where characters begin.
 */
#include "common/text/utf8.h"

namespace lr::text {

// pos must be below s.size(), as the first byte is read unchecked. For E2 82 AC the lead byte
// gives 2, and the two others make it 0x20AC.
Rune DecodeRune(std::string_view s, std::size_t pos) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) return {b0, 1, true};
  constexpr Rune kBad{0xFFFD, 1, false};
  std::size_t need;
  char32_t r;
  char32_t min;
  // C0 and C1 could only begin overlong forms, and F5 and above only values past U+10FFFF, so no
  // branch takes them.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1, r = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2, r = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3, r = b0 & 0x07, min = 0x10000;
  } else {
    return kBad;
  }
  // need counts the bytes after the first, so the last one read is at pos + need and must lie
  // inside s.
  if (pos + need >= s.size()) return kBad;
  for (std::size_t i = 1; i <= need; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) return kBad;
    r = (r << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not text.
  if (r < min || r > 0x10FFFF || (r >= 0xD800 && r <= 0xDFFF)) return kBad;
  return {r, need + 1, true};
}

// Each invalid byte counts as one character, matching the length in characters of RepairedUtf8's
// result.
std::size_t RuneCount(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++n) {
    i += static_cast<unsigned char>(s[i]) < 0x80 ? 1 : DecodeRune(s, i).size;
  }
  return n;
}

bool ValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    const Rune r = DecodeRune(s, i);
    if (!r.valid) return false;
    i += r.size;
  }
  return true;
}

std::string RepairedUtf8(std::string_view s) {
  std::string out;
  // Only a first guess: each invalid byte grows to three, so the result can be longer than s.
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const Rune r = DecodeRune(s, i);
    if (r.valid) {
      out.append(s, i, r.size);
    } else {
      out += "\xEF\xBF\xBD";
    }
    i += r.size;
  }
  return out;
}

// Does not check cp: surrogates and values past U+10FFFF must be replaced by the caller. The
// branches choose one to four bytes; 0x20AC takes three, E2 82 AC.
void AppendUtf8(std::string* out, char32_t cp) {
  if (cp < 0x80) {
    *out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out += static_cast<char>(0xC0 | (cp >> 6));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out += static_cast<char>(0xE0 | (cp >> 12));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (cp >> 18));
    *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Takes a decoded code point, not a raw byte: 0x85 and 0xA0 also occur as continuation bytes
// inside other characters.
bool IsSpace(char32_t cp) {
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

}  // namespace lr::text
