#include "internal/server/contract/json_text.h"

#include "internal/server/contract/utf8.h"

namespace lr::contract {

void AppendJsonString(std::string* out, std::string_view s, bool html_safe) {
  static const char kHex[] = "0123456789abcdef";
  out->reserve(out->size() + s.size() + 2);
  *out += '"';
  std::size_t plain_from = 0;  // start of the run copied as it is
  auto flush = [&](std::size_t to) { out->append(s.data() + plain_from, to - plain_from); };
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      const char* esc = nullptr;
      switch (b) {
        case '"':
          esc = "\\\"";
          break;
        case '\\':
          esc = "\\\\";
          break;
        case '\n':
          esc = "\\n";
          break;
        case '\r':
          esc = "\\r";
          break;
        case '\t':
          esc = "\\t";
          break;
        case '\b':
          esc = "\\b";
          break;
        case '\f':
          esc = "\\f";
          break;
        default:
          break;
      }
      const bool u_escape = b < 0x20 || (html_safe && (b == '<' || b == '>' || b == '&'));
      if (esc != nullptr || u_escape) {
        flush(i);
        if (esc != nullptr) {
          *out += esc;
        } else {
          *out += "\\u00";
          *out += kHex[b >> 4];
          *out += kHex[b & 15];
        }
        plain_from = i + 1;
      }
      ++i;
      continue;
    }
    const DecodedRune r = DecodeRune(s, i);
    if (!r.valid || (html_safe && (r.rune == 0x2028 || r.rune == 0x2029))) {
      flush(i);
      *out += !r.valid ? "\\ufffd" : (r.rune == 0x2028 ? "\\u2028" : "\\u2029");
      plain_from = i + r.size;
    }
    i += r.size;
  }
  flush(s.size());
  *out += '"';
}

}  // namespace lr::contract

namespace lr::contract {

std::string Base64(std::string_view bytes) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace lr::contract
