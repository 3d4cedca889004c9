#include "internal/biz/settings/doc_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace lr::settings {
namespace {

bool IsCont(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

// Exponent form keeps one digit of a negative exponent below 10 ("e-07" becomes "e-7").
void TrimExponent(std::string* out) {
  const std::size_t n = out->size();
  if (n >= 4 && (*out)[n - 4] == 'e' && (*out)[n - 3] == '-' && (*out)[n - 2] == '0') {
    (*out)[n - 2] = (*out)[n - 1];
    out->pop_back();
  }
}

// The shortest digits that read back, placed as plain decimal or in exponent form. Plain
// decimal pads the shortest digits with zeros rather than printing the exact value.
template <class F>
void AppendShortest(std::string* out, F v, bool exponent) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  if (exponent) {
    out->append(sci);
    TrimExponent(out);
    return;
  }
  if (sci.front() == '-') {
    *out += '-';
    sci.remove_prefix(1);
  }
  const std::size_t e_at = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e_at)) {
    if (c != '.') digits += c;
  }
  int exp10 = 0;
  std::string_view exp_text = sci.substr(e_at + 1);
  if (exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exp10);
  const int n = static_cast<int>(digits.size());
  if (digits == "0") {
    *out += '0';
  } else if (exp10 >= n - 1) {
    *out += digits;
    out->append(static_cast<std::size_t>(exp10 - (n - 1)), '0');
  } else if (exp10 >= 0) {
    out->append(digits, 0, static_cast<std::size_t>(exp10 + 1));
    *out += '.';
    out->append(digits, static_cast<std::size_t>(exp10 + 1));
  } else {
    *out += "0.";
    out->append(static_cast<std::size_t>(-exp10 - 1), '0');
    *out += digits;
  }
}

}  // namespace

std::size_t Utf8SequenceAt(std::string_view s, std::size_t i, uint32_t* cp) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  const std::size_t left = s.size() - i;
  if (b0 < 0x80) {
    *cp = b0;
    return 1;
  }
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    if (left < 2 || !IsCont(static_cast<unsigned char>(s[i + 1]))) return 0;
    *cp = (uint32_t{b0} & 0x1F) << 6 | (static_cast<unsigned char>(s[i + 1]) & 0x3F);
    return 2;
  }
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (left < 3) return 0;
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    const auto b2 = static_cast<unsigned char>(s[i + 2]);
    if (!IsCont(b1) || !IsCont(b2)) return 0;
    if (b0 == 0xE0 && b1 < 0xA0) return 0;   // overlong
    if (b0 == 0xED && b1 >= 0xA0) return 0;  // surrogate
    *cp = (uint32_t{b0} & 0x0F) << 12 | (uint32_t{b1} & 0x3F) << 6 | (b2 & 0x3F);
    return 3;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (left < 4) return 0;
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    const auto b2 = static_cast<unsigned char>(s[i + 2]);
    const auto b3 = static_cast<unsigned char>(s[i + 3]);
    if (!IsCont(b1) || !IsCont(b2) || !IsCont(b3)) return 0;
    if (b0 == 0xF0 && b1 < 0x90) return 0;   // overlong
    if (b0 == 0xF4 && b1 >= 0x90) return 0;  // above U+10FFFF
    *cp = (uint32_t{b0} & 0x07) << 18 | (uint32_t{b1} & 0x3F) << 12 | (uint32_t{b2} & 0x3F) << 6 |
          (b3 & 0x3F);
    return 4;
  }
  return 0;
}

void AppendUtf8(std::string* out, uint32_t cp) {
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

void AppendDocString(std::string* out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out->reserve(out->size() + s.size() + 2);
  *out += '"';
  for (std::size_t i = 0; i < s.size();) {
    uint32_t cp = 0;
    const std::size_t n = Utf8SequenceAt(s, i, &cp);
    if (n == 0) {
      AppendUtf8(out, 0xFFFD);
      ++i;
      continue;
    }
    switch (cp) {
      case '"':
        *out += "\\\"";
        break;
      case '\\':
        *out += "\\\\";
        break;
      case '\n':
        *out += "\\n";
        break;
      case '\r':
        *out += "\\r";
        break;
      case '\t':
        *out += "\\t";
        break;
      case '<':
        *out += "\\u003c";
        break;
      case '>':
        *out += "\\u003e";
        break;
      case '&':
        *out += "\\u0026";
        break;
      case 0x2028:
        *out += "\\u2028";
        break;
      case 0x2029:
        *out += "\\u2029";
        break;
      default:
        if (cp < 0x20) {
          *out += "\\u00";
          *out += kHex[cp >> 4];
          *out += kHex[cp & 0xF];
        } else {
          out->append(s.data() + i, n);
        }
    }
    i += n;
  }
  *out += '"';
}

void AppendFloat32(std::string* out, float v) {
  const float a = std::fabs(v);
  AppendShortest(out, v, a != 0 && (a < 1e-6f || a >= 1e21f));
}

void AppendFloat64(std::string* out, double v) {
  const double a = std::fabs(v);
  AppendShortest(out, v, a != 0 && (a < 1e-6 || a >= 1e21));
}

}  // namespace lr::settings
