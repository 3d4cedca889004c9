/*
 * Turns a list of ids into a small JSON array text and back. Decoding goes through a Reader that
 * walks the text once, each step skipping white space first and reporting whether it matched. The
 * first required step that fails ends the decode with the offset reached.
 */
#include "internal/biz/show_position_text.h"

#include <charconv>

namespace lr::biz {
namespace {

class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}

  void SkipSpace() {
    while (i_ < s_.size() &&
           (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) {
      ++i_;
    }
  }
  bool Take(char c) {
    SkipSpace();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  bool TakeWord(std::string_view w) {
    SkipSpace();
    if (s_.substr(i_, w.size()) != w) return false;
    i_ += w.size();
    return true;
  }
  // Takes an optional minus and digits. The cursor may have moved past them even when the value is
  // then refused, so the reported offset can lie after the number.
  bool TakeInt(int64_t* out) {
    SkipSpace();
    size_t start = i_;
    if (i_ < s_.size() && s_[i_] == '-') ++i_;
    size_t digits = i_;
    while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
    if (i_ == digits) return false;
    // JSON numbers have no leading zeros; a fraction or exponent is no integer.
    if (s_[digits] == '0' && i_ - digits > 1) return false;
    if (i_ < s_.size() && (s_[i_] == '.' || s_[i_] == 'e' || s_[i_] == 'E')) return false;
    // Digits outside the int64 range fail here rather than wrap.
    auto [end, ec] = std::from_chars(s_.data() + start, s_.data() + i_, *out);
    return ec == std::errc() && end == s_.data() + i_;
  }
  bool AtEnd() {
    SkipSpace();
    return i_ == s_.size();
  }
  size_t offset() const { return i_; }

 private:
  std::string_view s_;
  // Stays at or below s_.size(); substr in TakeWord would throw otherwise.
  size_t i_ = 0;
};

Error Invalid(const Reader& r) {
  return Error::Plain("invalid positions text at offset " + std::to_string(r.offset()));
}

}  // namespace

std::string EncodeShowPosition(const std::vector<int64_t>& positions) {
  if (positions.empty()) return "null";
  std::string out = "[";
  for (size_t i = 0; i < positions.size(); ++i) {
    if (i > 0) out += ",";
    out += std::to_string(positions[i]);
  }
  out += "]";
  return out;
}

Result<std::vector<int64_t>> DecodeShowPosition(std::string_view text) {
  Reader r(text);
  std::vector<int64_t> out;
  if (r.TakeWord("null")) {
    if (!r.AtEnd()) return Invalid(r);
    return out;
  }
  if (!r.Take('[')) return Invalid(r);
  if (!r.Take(']')) {
    do {
      int64_t v = 0;
      // After a comma a number must follow: [1,] fails here at offset 3.
      if (!r.TakeInt(&v)) return Invalid(r);
      out.push_back(v);
    } while (r.Take(','));
    if (!r.Take(']')) return Invalid(r);
  }
  if (!r.AtEnd()) return Invalid(r);
  return out;
}

}  // namespace lr::biz
