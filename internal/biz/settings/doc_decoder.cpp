/*
 * Parses JSON in one forward pass and writes recognised members straight into the caller's
 * variables through the slots' pointers. Object looks each key up in the slot table and sends its
 * value to Field, or to Skip when no slot matches; Field and Value then choose by the slot's
 * pointer type. The parsing steps share one position and one error, and a false return means the
 * error is already set, so the first failure ends the parse. Nothing is rolled back: values stored
 * before a failure stay stored.
 */
#include "internal/biz/settings/doc_decoder.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <variant>

#include "common/text/json_string.h"

namespace lr::settings {
namespace {

// Bounds the recursion between Object and Skip, so deeply nested input ends in an error instead of
// exhausting the stack. The document is depth 0 and the value of an unknown key depth 1; depth 512
// is still read, 513 fails.
constexpr int kMaxDepth = 512;

// A number too large for F is refused; one too small for it reads as zero.
template <class F>
bool ReadFloat(std::string_view tok, F* out) {
  const char* end = tok.data() + tok.size();
  auto res = std::from_chars(tok.data(), end, *out);
  if (res.ec == std::errc()) return res.ptr == end;
  if (res.ec != std::errc::result_out_of_range) return false;
  // from_chars reports overflow and underflow with the same code, so the token is read again as a
  // double to tell them apart. For a float, 1e39 is then above 1 and refused, while 1e-50 is below
  // 1 and narrows to 0. When even a double cannot hold it, as with 1e-400, a negative exponent in
  // the text decides, and the zero keeps the sign.
  double d = 0;
  auto wide = std::from_chars(tok.data(), end, d);
  const bool tiny = wide.ec == std::errc() ? std::fabs(d) < 1
                                           : tok.find("e-") != std::string_view::npos ||
                                                 tok.find("E-") != std::string_view::npos;
  if (!tiny) return false;
  *out = wide.ec == std::errc() ? static_cast<F>(d) : (tok.front() == '-' ? -F(0) : F(0));
  return true;
}

// ASCII letters in either case alike.
bool EqualFold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Holds the cursor for one document. i_ is the next unread byte and must not pass s_.size(), or
// s_.substr(i_, n) would throw. The text, name and slots are borrowed and must outlive the parse.
class Decoder {
 public:
  Decoder(std::string_view s, std::string_view name, std::span<const DocSlot> slots, KeyCase keys)
      : slots_(slots), name_(name), keys_(keys), s_(s) {}

  Error Document() {
    if (!WholeDocument()) return err_;
    return {};
  }

 private:
  // ---- grammar -------------------------------------------------------------------------------

  bool WholeDocument() {
    SkipSpace();
    if (AtEnd()) return Fail("unexpected end of JSON input");
    if (s_[i_] != '{') return Fail("a setting document must be a JSON object");
    if (!Object(true, 0)) return false;
    // Trailing whitespace is accepted, but {"a":1} x fails here, after a has already been stored.
    SkipSpace();
    if (!AtEnd()) return Syntax("after top-level value");
    return true;
  }

  bool AtEnd() const { return i_ >= s_.size(); }
  void SkipSpace() {
    while (!AtEnd() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
  }
  // Both record the failure and give false, so a step can end with return Fail(...).
  bool Fail(std::string text) {
    err_ = Error::Plain(std::move(text));
    return false;
  }
  // Quotes the byte at i_, so i_ must still stand on the offending character when this is called.
  bool Syntax(std::string_view where) {
    if (AtEnd()) return Fail("unexpected end of JSON input");
    std::string c = s_[i_] == '\'' ? "'\\''" : "'" + std::string(1, s_[i_]) + "'";
    return Fail("invalid character " + c + " " + std::string(where));
  }
  bool Expect(char c, std::string_view where) {
    SkipSpace();
    if (!AtEnd() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return Syntax(where);
  }
  // After a member or an element: a ',' sets *more, the closing mark clears it; anything else
  // fails.
  bool Next(char close, std::string_view where, bool* more) {
    SkipSpace();
    if (AtEnd()) return Fail("unexpected end of JSON input");
    *more = s_[i_] == ',';
    if (!*more && s_[i_] != close) return Syntax(where);
    ++i_;
    return true;
  }

  // A whole object: the document's own fields (top), or skipped.
  bool Object(bool top, int depth) {
    if (depth > kMaxDepth) return Fail("exceeded max depth");
    ++i_;  // '{'
    SkipSpace();
    if (!AtEnd() && s_[i_] == '}') return (++i_, true);
    for (bool more = true; more;) {
      SkipSpace();
      // A comma must be followed by another key, so {"a":1,} fails on the closing brace.
      if (AtEnd() || s_[i_] != '"') return Syntax("looking for beginning of object key string");
      std::string key;
      if (!String(&key)) return false;
      if (!Expect(':', "after object key")) return false;
      SkipSpace();
      // Only the outermost object's keys are looked up: in {"x":{"a":1}} the inner a is dropped
      // even if a slot has that key. A repeated key goes through its slot again, and a later
      // non-null value replaces the earlier one.
      const DocSlot* f = top ? SlotFor(key) : nullptr;
      if (f != nullptr ? !Field(*f, depth) : !Skip(depth + 1)) return false;
      if (!Next('}', "after object key:value pair", &more)) return false;
    }
    return true;
  }

  // Any value, checked and dropped.
  bool Skip(int depth) {
    if (depth > kMaxDepth) return Fail("exceeded max depth");
    SkipSpace();
    if (AtEnd()) return Fail("unexpected end of JSON input");
    switch (s_[i_]) {
      case '{':
        return Object(false, depth);
      case '[': {
        ++i_;
        SkipSpace();
        if (!AtEnd() && s_[i_] == ']') return (++i_, true);
        for (bool more = true; more;) {
          if (!Skip(depth + 1)) return false;
          if (!Next(']', "after array element", &more)) return false;
        }
        return true;
      }
      case '"': {
        std::string ignored;
        return String(&ignored);
      }
      default: {
        std::string_view tok;
        return Scalar(&tok);
      }
    }
  }

  // true, false, null or a number, as its text.
  bool Scalar(std::string_view* tok) {
    for (std::string_view lit : {"true", "false", "null"}) {
      // Only the prefix is compared, so truex yields true here and fails at the x when the caller
      // goes on to Next.
      if (s_.substr(i_, lit.size()) == lit) {
        *tok = s_.substr(i_, lit.size());
        i_ += lit.size();
        return true;
      }
    }
    const std::size_t start = i_;
    if (!AtEnd() && s_[i_] == '-') ++i_;
    if (AtEnd() || s_[i_] < '0' || s_[i_] > '9') {
      return Syntax(start == i_ ? "looking for beginning of value" : "in numeric literal");
    }
    // A leading zero stands alone: 012 yields the token 0, and Next then fails on the 1.
    if (s_[i_] == '0') {
      ++i_;
    } else {
      while (!AtEnd() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
    }
    if (!AtEnd() && s_[i_] == '.') {
      ++i_;
      if (!Digits()) return false;
    }
    if (!AtEnd() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      ++i_;
      if (!AtEnd() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
      if (!Digits()) return false;
    }
    *tok = s_.substr(start, i_ - start);
    return true;
  }
  bool Digits() {
    if (AtEnd() || s_[i_] < '0' || s_[i_] > '9') return Syntax("in numeric literal");
    while (!AtEnd() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
    return true;
  }

  // A JSON string; invalid UTF-8 and lone surrogates become U+FFFD.
  bool String(std::string* out) {
    const text::JsonStringScan scan = text::ScanJsonString(s_, i_, out, {.repair_utf8 = true});
    i_ = scan.pos;
    if (scan.fault == text::JsonStringFault::kNone) return true;
    return Syntax(text::JsonStringFaultPlace(scan.fault));
  }

  // ---- fields --------------------------------------------------------------------------------

  const DocSlot* SlotFor(std::string_view key) const {
    // The exact pass covers the whole table before letter case is ignored, so with slots ab and AB
    // the key AB fills the second, not the first.
    for (const DocSlot& f : slots_) {
      if (f.key == key) return &f;
    }
    if (keys_ == KeyCase::kAny) {
      for (const DocSlot& f : slots_) {
        if (EqualFold(f.key, key)) return &f;
      }
    }
    return nullptr;
  }

  bool Mismatch(std::string_view what, const DocSlot& f) {
    return Fail("cannot unmarshal " + std::string(what) + " into field " + std::string(name_) +
                "." + std::string(f.key) + " of type " + std::string(f.type));
  }

  bool Field(const DocSlot& f, int depth) {
    if (AtEnd()) return Fail("unexpected end of JSON input");
    if (!IsList(f)) return Value(f, depth, false);
    // null empties a list, whereas a single number or text given null keeps its value.
    if (s_.substr(i_, 4) == "null") {
      i_ += 4;
      Clear(f);
      return true;
    }
    if (s_[i_] != '[') {
      std::string_view kind = s_[i_] == '{' ? "object" : s_[i_] == '"' ? "string" : "value";
      // The wrong value is read to its end first, so broken JSON inside it is reported as a syntax
      // error rather than a mismatch.
      return (Skip(depth + 1) && Mismatch(kind, f));
    }
    // Emptied first because Value appends: a list that held defaults, or was filled by an earlier
    // duplicate key, is replaced and not extended.
    Clear(f);
    ++i_;
    SkipSpace();
    if (!AtEnd() && s_[i_] == ']') return (++i_, true);
    for (bool more = true; more;) {
      SkipSpace();
      if (!Value(f, depth + 1, true)) return false;
      if (!Next(']', "after array element", &more)) return false;
    }
    return true;
  }

  // Decided by exclusion, so a new single-value alternative in DocValue counts as a list until it
  // is named here.
  static bool IsList(const DocSlot& f) {
    return !std::holds_alternative<int32_t*>(f.value) &&
           !std::holds_alternative<int64_t*>(f.value) &&
           !std::holds_alternative<std::string*>(f.value);
  }
  static bool IsText(const DocSlot& f) {
    return std::holds_alternative<std::string*>(f.value) ||
           std::holds_alternative<std::vector<std::string>*>(f.value);
  }
  // Does nothing for the integer pointers, which have no clear(). It would empty a single text
  // too, so Field calls it just for lists.
  static void Clear(const DocSlot& f) {
    std::visit(
        [](auto* v) {
          if constexpr (requires { v->clear(); }) v->clear();
        },
        f.value);
  }

  // One value: the field itself, or one more element of a list (add).
  bool Value(const DocSlot& f, int depth, bool add) {
    if (AtEnd()) return Fail("unexpected end of JSON input");
    const char c = s_[i_];
    if (IsText(f)) {
      if (c == '"') {
        std::string v;
        if (!String(&v)) return false;
        if (auto* list = std::get_if<std::vector<std::string>*>(&f.value)) {
          (*list)->push_back(std::move(v));
        } else {
          *std::get<std::string*>(f.value) = std::move(v);
        }
        return true;
      }
      return Other(f, depth, add);
    }
    if (c == '"' || c == '{' || c == '[') {
      return Skip(depth + 1) && Mismatch(c == '"' ? "string" : c == '{' ? "object" : "array", f);
    }
    std::string_view tok;
    if (!Scalar(&tok)) return false;
    if (tok == "null") {
      // Keeps list positions: [1,null,3] becomes 1, 0, 3.
      if (add) AddZero(f);
      return true;
    }
    if (tok == "true" || tok == "false") return Mismatch("bool", f);
    return Number(f, tok);
  }

  // A text field given something else: null keeps it, anything else is a mismatch.
  bool Other(const DocSlot& f, int depth, bool add) {
    const char c = s_[i_];
    if (c == '{' || c == '[') return Skip(depth + 1) && Mismatch(c == '{' ? "object" : "array", f);
    std::string_view tok;
    if (!Scalar(&tok)) return false;
    if (tok == "null") {
      // add is true only for elements of a list, and this function only sees text slots, so the
      // variant must hold the text list and std::get cannot throw.
      if (add) std::get<std::vector<std::string>*>(f.value)->emplace_back();
      return true;
    }
    return Mismatch(tok == "true" || tok == "false" ? "bool" : "number", f);
  }

  // A text list matches neither branch; Other appends its empty element.
  static void AddZero(const DocSlot& f) {
    if (auto* ints = std::get_if<std::vector<int32_t>*>(&f.value)) (*ints)->push_back(0);
    if (auto* floats = std::get_if<std::vector<float>*>(&f.value)) (*floats)->push_back(0);
  }

  // A number into a whole-number field or a list of them, or one more float of a list.
  bool Number(const DocSlot& f, std::string_view tok) {
    const std::string what = "number " + std::string(tok);
    if (auto* floats = std::get_if<std::vector<float>*>(&f.value)) {
      float v = 0;
      if (!ReadFloat(tok, &v)) return Mismatch(what, f);
      (*floats)->push_back(v);
      return true;
    }
    int64_t v = 0;
    auto res = std::from_chars(tok.data(), tok.data() + tok.size(), v);
    // Integer parsing stops at a dot or an exponent, so 1.0 and 1e3 leave text unread and are
    // mismatches, as is a value beyond 64 bits.
    if (res.ec != std::errc() || res.ptr != tok.data() + tok.size()) return Mismatch(what, f);
    if (auto* wide = std::get_if<int64_t*>(&f.value)) {
      **wide = v;
      return true;
    }
    // Checked before narrowing, which would change the value: 2147483648 is refused for an int32_t
    // field or list element, though an int64_t field has already accepted it above.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
      return Mismatch(what, f);
    }
    const auto v32 = static_cast<int32_t>(v);
    if (auto* ints = std::get_if<std::vector<int32_t>*>(&f.value)) {
      (*ints)->push_back(v32);
    } else {
      *std::get<int32_t*>(f.value) = v32;
    }
    return true;
  }

  std::span<const DocSlot> slots_;
  std::string_view name_;
  KeyCase keys_;
  std::string_view s_;
  std::size_t i_ = 0;
  Error err_;
};

}  // namespace

Error DecodeSlots(std::string_view text, std::string_view doc_name, std::span<const DocSlot> slots,
                  KeyCase keys) {
  return Decoder(text, doc_name, slots, keys).Document();
}

}  // namespace lr::settings
