#include "internal/server/contract/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace lr::contract {

void AppendFloat(std::string* out, double v, bool is_float32) {
  if (std::isnan(v)) {
    *out += "NaN";
    return;
  }
  if (std::isinf(v)) {
    *out += v > 0 ? "Infinity" : "-Infinity";
    return;
  }
  // The shortest digits that read back to v come from the scientific form; the plain form is
  // laid out from those digits (the exact decimal expansion of 1e20f is not what we want).
  char buf[64];
  const std::to_chars_result r =
      is_float32 ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(v),
                                 std::chars_format::scientific)
                 : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
  const bool negative = !s.empty() && s[0] == '-';
  if (negative) s.remove_prefix(1);
  const std::size_t e_pos = s.find('e');
  std::string digits;
  for (char c : s.substr(0, e_pos)) {
    if (c != '.') digits += c;
  }
  const int exp = std::atoi(std::string(s.substr(e_pos + 1)).c_str());

  const double a = std::fabs(v);
  bool sci = false;
  if (a != 0) {
    const float af = static_cast<float>(a);
    sci = is_float32 ? (af < 1e-6f || af >= 1e21f) : (a < 1e-6 || a >= 1e21);
  }
  if (negative) *out += '-';
  if (sci) {
    *out += digits[0];
    if (digits.size() > 1) {
      *out += '.';
      out->append(digits, 1, std::string::npos);
    }
    *out += exp < 0 ? "e-" : "e+";
    const int ae = std::abs(exp);
    // Two exponent digits for positive exponents ("1e+21"), no padding for negative ("1e-7").
    if (exp >= 0 && ae < 10) *out += '0';
    *out += std::to_string(ae);
    return;
  }
  const int n = static_cast<int>(digits.size());
  if (exp >= n - 1) {
    *out += digits;
    out->append(static_cast<std::size_t>(exp - (n - 1)), '0');
  } else if (exp >= 0) {
    out->append(digits, 0, static_cast<std::size_t>(exp + 1));
    *out += '.';
    out->append(digits, static_cast<std::size_t>(exp + 1), std::string::npos);
  } else {
    *out += "0.";
    out->append(static_cast<std::size_t>(-exp - 1), '0');
    *out += digits;
  }
}

std::string FloatText(double v, bool is_float32) {
  std::string s;
  AppendFloat(&s, v, is_float32);
  return s;
}

}  // namespace lr::contract
