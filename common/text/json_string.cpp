/*
 * Decodes one JSON string token into UTF-8. ScanJsonString copies runs of plain bytes in one piece
 * and stops at each byte that needs a decision: the closing quote, a control byte, an escape or a
 * byte to check as UTF-8. On a fault, out keeps what was decoded before it, and the returned
 * position follows the policy.
 */
#include "common/text/json_string.h"

#include "common/text/utf8.h"

namespace lr::text {
namespace {

using Fault = JsonStringFault;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The four digits of a \u escape at s[*pos]; *pos moves past them only when they are read.
JsonStringScan Hex4(std::string_view s, std::size_t* pos, unsigned* v, JsonStringPolicy policy) {
  // The length is checked first, so the loop below can index without looking at the end.
  if (*pos + 4 > s.size()) return {Fault::kShortHex, policy.hex_at_bad_digit ? s.size() : *pos};
  unsigned value = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    const int h = HexDigit(s[*pos + k]);
    if (h < 0) return {Fault::kBadHex, policy.hex_at_bad_digit ? *pos + k : *pos};
    // Each digit shifts in four bits: `00e9` gives 0xE9.
    value = value << 4 | static_cast<unsigned>(h);
  }
  *pos += 4;
  *v = value;
  return {};
}

// Returns 0 for a letter that names no escape, which is unambiguous because none of these escapes
// stands for NUL.
char SimpleEscape(char e) {
  switch (e) {
    case '"':
    case '\\':
    case '/':
      return e;
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    default:
      return 0;
  }
}

// Without repair, bytes from 0x80 up count as plain and are copied undecoded; with it they end the
// run so that they can be checked.
bool Plain(unsigned char c, JsonStringPolicy policy) {
  return c != '"' && c != '\\' && c >= 0x20 && (c < 0x80 || !policy.repair_utf8);
}

}  // namespace

JsonStringScan ScanJsonString(std::string_view s, std::size_t pos, std::string* out,
                              JsonStringPolicy policy) {
  ++pos;  // the opening quote
  while (true) {
    const std::size_t run = pos;
    while (pos < s.size() && Plain(static_cast<unsigned char>(s[pos]), policy)) ++pos;
    out->append(s.substr(run, pos - run));
    if (pos >= s.size()) return {Fault::kCut, pos};
    const auto c = static_cast<unsigned char>(s[pos]);
    if (c == '"') return {Fault::kNone, pos + 1};
    if (c < 0x20) return {Fault::kControl, pos};
    if (c != '\\') {  // a byte past ASCII, to repair
      const Rune r = DecodeRune(s, pos);
      if (r.valid) {
        out->append(s.substr(pos, r.size));
      } else {
        AppendUtf8(out, 0xFFFD);
      }
      // An invalid byte has size 1, so the scan always advances and each bad byte gets its own
      // U+FFFD.
      pos += r.size;
      continue;
    }
    if (++pos >= s.size()) return {Fault::kCut, pos};
    const char e = s[pos++];
    if (e != 'u') {
      const char value = SimpleEscape(e);
      // pos is already past the letter, so step back to place the fault on it.
      if (value == 0) return {Fault::kBadEscape, pos - 1};
      out->push_back(value);
      continue;
    }
    unsigned cp = 0;
    if (const JsonStringScan bad = Hex4(s, &pos, &cp, policy); bad.fault != Fault::kNone) {
      return bad;
    }
    // A high surrogate means something only with a low one right after it, so look ahead using a
    // separate position. A malformed second escape still fails the whole string.
    if (cp >= 0xD800 && cp < 0xDC00 && s.substr(pos, 2) == "\\u") {
      std::size_t low_pos = pos + 2;
      unsigned low = 0;
      if (const JsonStringScan bad = Hex4(s, &low_pos, &low, policy); bad.fault != Fault::kNone) {
        return bad;
      }
      if (low >= 0xDC00 && low < 0xE000) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        pos = low_pos;
      } else {
        cp = 0xFFFD;  // the escape after it is read on its own
      }
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = 0xFFFD;
    }
    AppendUtf8(out, cp);
  }
}

const char* JsonStringFaultPlace(JsonStringFault fault) {
  switch (fault) {
    case Fault::kBadEscape:
      return "in string escape code";
    case Fault::kShortHex:
    case Fault::kBadHex:
      return "in \\u hexadecimal character escape";
    default:
      return "in string literal";
  }
}

}  // namespace lr::text
