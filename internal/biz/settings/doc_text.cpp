#include "internal/biz/settings/doc_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace lr::settings {
namespace {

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

void AppendFloat32(std::string* out, float v) {
  const float a = std::fabs(v);
  AppendShortest(out, v, a != 0 && (a < 1e-6f || a >= 1e21f));
}

void AppendFloat64(std::string* out, double v) {
  const double a = std::fabs(v);
  AppendShortest(out, v, a != 0 && (a < 1e-6 || a >= 1e21));
}

}  // namespace lr::settings
