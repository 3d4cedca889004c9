/*
 * Escapes text under a policy while copying unchanged stretches in one piece. AppendEscaped picks
 * a table that sorts each byte into plain, ASCII to escape, or start of a multibyte sequence, and
 * walks the input with it. A run of unchanged bytes stays pending until something must be
 * replaced; it is then flushed, the replacement is appended and a new run starts behind it. Quoted
 * and Escaped are wrappers that end in the same loop.
 */
#include "common/text/escape.h"

#include <array>
#include <cstdint>

#include "common/text/utf8.h"

namespace lr::text {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Writes exactly four hex digits, so cp must not exceed 0xFFFF. For 0x2028 the shifts 12, 8, 4 and
// 0 pick 2, 0, 2 and 8.
void AppendUnicode(std::string* out, char32_t cp) {
  *out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) *out += kHexDigits[(cp >> shift) & 0xF];
}

void AppendHex(std::string* out, unsigned char b) {
  *out += "\\x";
  *out += kHexDigits[b >> 4];
  *out += kHexDigits[b & 0xF];
}

// The escape of an ASCII byte the policy escapes.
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
    // These three get here only under a policy with html set; otherwise the table marks them
    // plain.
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
  // Reached by control bytes without a short form, by those whose short form the policy turns off,
  // and by 0x7F when it counts as a control.
  switch (p.control) {
    case ControlForm::kUnicode:
      AppendUnicode(out, b);
      break;
    case ControlForm::kHex:
      AppendHex(out, b);
      break;
    // Three digits are enough for an ASCII byte: 0x1B is 27, written as \033, and the largest,
    // 0x7F, as \177.
    case ControlForm::kOctal:
      *out += '\\';
      *out += static_cast<char>('0' + (b >> 6));
      *out += static_cast<char>('0' + ((b >> 3) & 7));
      *out += static_cast<char>('0' + (b & 7));
      break;
  }
}

// Only b is written while the loop moves on by the size DecodeRune reports, so the copying and hex
// forms keep the whole input only if an invalid sequence counts as one byte.
void AppendInvalid(std::string* out, unsigned char b, const EscapePolicy& p) {
  switch (p.invalid) {
    // Needed when the policy escapes line separators: the input is then decoded although invalid
    // bytes are to stay as they are.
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

// What the escaping loop does with a byte: copy it, look at an ASCII byte that may need an
// escape, or decode the sequence a non-ASCII byte starts.
enum ByteKind : uint8_t { kPlain, kAscii, kMultibyte };
using ByteKinds = std::array<uint8_t, 256>;

// Evaluated at compile time for the eight flag combinations, so the escaping loop needs one lookup
// per byte instead of testing the policy.
constexpr ByteKinds MakeKinds(bool html, bool delete_is_control, bool decode) {
  ByteKinds kinds{};
  for (int b = 0; b < 256; ++b) {
    const auto c = static_cast<unsigned char>(b);
    if (c >= 0x80) {
      kinds[b] = decode ? kMultibyte : kPlain;
    } else {
      const bool escaped = c < 0x20 || c == '"' || c == '\\' || (c == 0x7F && delete_is_control) ||
                           (html && (c == '<' || c == '>' || c == '&'));
      kinds[b] = escaped ? kAscii : kPlain;
    }
  }
  return kinds;
}

// Indexed by html * 4 + delete_is_control * 2 + decode.
constexpr std::array<ByteKinds, 8> kKinds = {
    MakeKinds(false, false, false), MakeKinds(false, false, true), MakeKinds(false, true, false),
    MakeKinds(false, true, true),   MakeKinds(true, false, false), MakeKinds(true, false, true),
    MakeKinds(true, true, false),   MakeKinds(true, true, true)};

const ByteKinds& KindsFor(bool html, bool delete_is_control, bool decode) {
  // The bits must match the order in which kKinds is filled: html and decode without
  // delete_is_control give 4 + 1 = 5, the sixth table.
  return kKinds[(html ? 4 : 0) | (delete_is_control ? 2 : 0) | (decode ? 1 : 0)];
}

// The size of the well-formed two- or three-byte sequence at p (left bytes on), the common ones
// in text; 0 for anything else, which DecodeRune then reads.
std::size_t ShortRune(const unsigned char* p, std::size_t left) {
  const unsigned b0 = p[0];
  // 0xC0 and 0xC1 are left out because they could only start overlong forms. The length is tested
  // before p[1] is read, so a sequence cut off at the end gives 0.
  if (b0 >= 0xC2 && b0 <= 0xDF) return left >= 2 && (p[1] & 0xC0) == 0x80 ? 2 : 0;
  if (b0 < 0xE0 || b0 > 0xEF || left < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80) {
    return 0;
  }
  const char32_t r = ((b0 & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
  // Rejects overlong forms such as E0 80 80 and the surrogates D800 to DFFF. E2 80 A8 gives 0x2000
  // + 0 + 0x28 = 0x2028 and passes.
  return r >= 0x800 && (r < 0xD800 || r > 0xDFFF) ? 3 : 0;
}

// U+2028 or U+2029.
bool IsLineSeparator(const unsigned char* p, std::size_t size) {
  return size == 3 && p[0] == 0xE2 && p[1] == 0x80 && (p[2] == 0xA8 || p[2] == 0xA9);
}

}  // namespace

// Here s must not view the string out points to, since growing out may move the bytes s refers to.
void AppendEscaped(std::string* out, std::string_view s, const EscapePolicy& policy) {
  out->reserve(out->size() + s.size());
  // When invalid bytes are copied and line separators are left alone, nothing above 0x7F can
  // change, so such bytes count as plain and are never decoded.
  const bool decode = policy.invalid != InvalidUtf8::kCopy || policy.line_separators;
  const ByteKinds& kinds = KindsFor(policy.html, policy.delete_is_control, decode);
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t plain_from = 0;  // start of the run copied as it is
  auto flush = [&](std::size_t to) { out->append(s.data() + plain_from, to - plain_from); };
  for (std::size_t i = 0; i < n;) {
    // Most text is long runs that are copied as they are: skip them without a branch per kind.
    while (i < n && kinds[p[i]] == kPlain) ++i;
    if (i == n) break;
    const unsigned char b = p[i];
    if (kinds[b] == kAscii) {
      flush(i);
      AppendAscii(out, b, policy);
      // The escaped byte is already written, so the next run starts behind it. With short line
      // breaks, a, newline, b flushes "a", adds \n and leaves "b" for the final flush.
      plain_from = ++i;
      continue;
    }
    if (const std::size_t size = ShortRune(p + i, n - i); size > 0) {
      if (!(policy.line_separators && IsLineSeparator(p + i, size))) {
        // A well-formed sequence joins the pending run: i moves on, plain_from stays.
        i += size;
        continue;
      }
    }
    // Left for DecodeRune are four-byte sequences, malformed input and the line separators to be
    // escaped.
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
    // After a valid sequence that needs no escape plain_from is unchanged, so its bytes go out
    // with a later flush.
    i += r.size;
  }
  // Writes the run still pending at the end, which is the whole input when nothing was escaped.
  flush(n);
}

void AppendQuoted(std::string* out, std::string_view s, const EscapePolicy& policy) {
  // The two extra bytes are for the quotes; escapes may still make the string grow.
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
