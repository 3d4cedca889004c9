#include "common/text/escape.h"

#include "common/text/utf8.h"

namespace lr::text {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

bool NeedsEscape(unsigned char b, const EscapePolicy& p) {
  if (b < 0x20 || b == '"' || b == '\\') return true;
  if (b == 0x7F) return p.delete_is_control;
  return p.html && (b == '<' || b == '>' || b == '&');
}

void AppendUnicode(std::string* out, char32_t cp) {
  *out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) *out += kHexDigits[(cp >> shift) & 0xF];
}

void AppendHex(std::string* out, unsigned char b) {
  *out += "\\x";
  *out += kHexDigits[b >> 4];
  *out += kHexDigits[b & 0xF];
}

// The escape of an ASCII byte NeedsEscape picked.
void AppendAscii(std::string* out, unsigned char b, const EscapePolicy& p) {
  const char* short_form = nullptr;
  switch (b) {
    case '"':
      short_form = "\\\"";
      break;
    case '\\':
      short_form = "\\\\";
      break;
    case '\n':
      if (p.short_line_breaks) short_form = "\\n";
      break;
    case '\r':
      if (p.short_line_breaks) short_form = "\\r";
      break;
    case '\t':
      if (p.short_line_breaks) short_form = "\\t";
      break;
    case '\b':
      if (p.short_backspace_feed) short_form = "\\b";
      break;
    case '\f':
      if (p.short_backspace_feed) short_form = "\\f";
      break;
    case '\a':
      if (p.short_bell_vertical) short_form = "\\a";
      break;
    case '\v':
      if (p.short_bell_vertical) short_form = "\\v";
      break;
    case '<':
    case '>':
    case '&':
      AppendUnicode(out, b);
      return;
    default:
      break;
  }
  if (short_form != nullptr) {
    *out += short_form;
    return;
  }
  switch (p.control) {
    case ControlForm::kUnicode:
      AppendUnicode(out, b);
      break;
    case ControlForm::kHex:
      AppendHex(out, b);
      break;
    case ControlForm::kOctal:
      *out += '\\';
      *out += static_cast<char>('0' + (b >> 6));
      *out += static_cast<char>('0' + ((b >> 3) & 7));
      *out += static_cast<char>('0' + (b & 7));
      break;
  }
}

void AppendInvalid(std::string* out, unsigned char b, const EscapePolicy& p) {
  switch (p.invalid) {
    case InvalidUtf8::kCopy:
      *out += static_cast<char>(b);
      break;
    case InvalidUtf8::kEscapeReplacement:
      AppendUnicode(out, 0xFFFD);
      break;
    case InvalidUtf8::kReplacement:
      AppendUtf8(out, 0xFFFD);
      break;
    case InvalidUtf8::kHex:
      AppendHex(out, b);
      break;
  }
}

}  // namespace

void AppendEscaped(std::string* out, std::string_view s, const EscapePolicy& policy) {
  out->reserve(out->size() + s.size());
  const bool decode = policy.invalid != InvalidUtf8::kCopy || policy.line_separators;
  std::size_t plain_from = 0;  // start of the run copied as it is
  auto flush = [&](std::size_t to) { out->append(s.data() + plain_from, to - plain_from); };
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      if (NeedsEscape(b, policy)) {
        flush(i);
        AppendAscii(out, b, policy);
        plain_from = i + 1;
      }
      ++i;
      continue;
    }
    if (!decode) {
      ++i;
      continue;
    }
    const Rune r = DecodeRune(s, i);
    const bool separator = r.valid && (r.value == 0x2028 || r.value == 0x2029);
    if (!r.valid || (separator && policy.line_separators)) {
      flush(i);
      if (r.valid) {
        AppendUnicode(out, r.value);
      } else {
        AppendInvalid(out, b, policy);
      }
      plain_from = i + r.size;
    }
    i += r.size;
  }
  flush(s.size());
}

void AppendQuoted(std::string* out, std::string_view s, const EscapePolicy& policy) {
  out->reserve(out->size() + s.size() + 2);
  *out += '"';
  AppendEscaped(out, s, policy);
  *out += '"';
}

std::string Escaped(std::string_view s, const EscapePolicy& policy) {
  std::string out;
  AppendEscaped(&out, s, policy);
  return out;
}

std::string Quoted(std::string_view s, const EscapePolicy& policy) {
  std::string out;
  AppendQuoted(&out, s, policy);
  return out;
}

}  // namespace lr::text
