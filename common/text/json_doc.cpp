/*
 * Builds a tree of JsonValue from JSON text by recursive descent. Value picks a reader from the
 * first character, and Array and Object call Value again for their children, one level deeper.
 * They share one cursor and one error text: a reader that fails records why and returns false, and
 * that false travels up unchanged until Document turns the text into an Error.
 */
#include "common/text/json_doc.h"

#include <utility>

#include "common/text/json_string.h"
#include "common/text/utf8.h"

namespace lr::text {
namespace {

// The top-level value has depth 0, so a value at depth 100 still parses and one at 101 fails. The
// bound keeps hostile or broken nesting from exhausting the call stack.
constexpr int kMaxDepth = 100;

class Parser {
 public:
  explicit Parser(std::string_view in) : in_(in) {}

  Result<JsonValue> Document() {
    JsonValue n;
    Space();
    if (!Value(&n, 0)) return Fail();
    Space();
    // One value must fill the whole text: in `1 2` the cursor stops at the 2, which is then named
    // as the invalid character.
    if (pos_ != in_.size()) {
      return Error::Plain(Invalid("after top-level value"));
    }
    return n;
  }

 private:
  Error Fail() { return Error::Plain(error_); }

  // Names the character under the cursor, so a reader must leave pos_ on the offending one before
  // it fails. At the end of the text there is none to name, and the context is dropped.
  std::string Invalid(const char* context) const {
    if (pos_ >= in_.size()) return "unexpected end of JSON input";
    std::string c(1, in_[pos_]);
    if (in_[pos_] == '\'') c = "\\'";
    return "invalid character '" + c + "' " + context;
  }

  // Keeps the first message and returns false, which lets a reader fail with `return Set(...)`.
  bool Set(const char* context) {
    if (error_.empty()) error_ = Invalid(context);
    return false;
  }

  void Space() {
    while (pos_ < in_.size() &&
           (in_[pos_] == ' ' || in_[pos_] == '\t' || in_[pos_] == '\n' || in_[pos_] == '\r')) {
      ++pos_;
    }
  }
  bool Peek(char c) const { return pos_ < in_.size() && in_[pos_] == c; }

  bool Word(std::string_view w) {
    // substr shortens itself at the end of the text, so a cut literal such as `tru` compares
    // unequal instead of reading past the end.
    if (in_.substr(pos_, w.size()) != w) return Set("in literal");
    pos_ += w.size();
    return true;
  }

  bool Value(JsonValue* n, int depth) {
    if (depth > kMaxDepth) {
      error_ = "exceeded max depth";
      return false;
    }
    if (pos_ >= in_.size()) return Set("looking for beginning of value");
    switch (in_[pos_]) {
      case '{':
        return Object(n, depth);
      case '[':
        return Array(n, depth);
      case '"':
        n->kind = JsonValue::Kind::kString;
        return String(&n->text);
      case 't':
        n->kind = JsonValue::Kind::kBool;
        n->flag = true;
        return Word("true");
      // flag is not written here; it keeps its default false because each JsonValue passed in is
      // freshly made.
      case 'f':
        n->kind = JsonValue::Kind::kBool;
        return Word("false");
      case 'n':
        n->kind = JsonValue::Kind::kNull;
        return Word("null");
      default:
        // Any other character lands here too, and Number then reports it as no beginning of a
        // value.
        n->kind = JsonValue::Kind::kNumber;
        return Number(&n->text);
    }
  }

  bool Digits() {
    const size_t start = pos_;
    while (pos_ < in_.size() && in_[pos_] >= '0' && in_[pos_] <= '9') ++pos_;
    return pos_ > start;
  }

  // Checks the grammar and keeps the literal as text, leaving conversion and range checks to the
  // code that knows the target type.
  bool Number(std::string* out) {
    const size_t start = pos_;
    if (Peek('-')) ++pos_;
    // A leading 0 ends the integer part, so `01` reads as 0 and the 1 is left for the caller to
    // reject.
    if (Peek('0')) {
      ++pos_;
    } else if (!Digits()) {
      // An unmoved cursor means there was not even a minus sign, so nothing here looked like a
      // number.
      return Set(pos_ == start ? "looking for beginning of value" : "in numeric literal");
    }
    if (Peek('.')) {
      ++pos_;
      if (!Digits()) return Set("after decimal point in numeric literal");
    }
    if (Peek('e') || Peek('E')) {
      ++pos_;
      if (Peek('+') || Peek('-')) ++pos_;
      if (!Digits()) return Set("in exponent of numeric literal");
    }
    *out = std::string(in_.substr(start, pos_ - start));
    return true;
  }

  // A string token; invalid UTF-8 and lone surrogates become U+FFFD.
  bool String(std::string* out) {
    const JsonStringScan scan =
        ScanJsonString(in_, pos_, out, {.repair_utf8 = true, .hex_at_bad_digit = true});
    // Moved before the fault is looked at, because Set names the character at this position.
    pos_ = scan.pos;
    if (scan.fault == JsonStringFault::kNone) return true;
    return Set(JsonStringFaultPlace(scan.fault));
  }

  bool Array(JsonValue* n, int depth) {
    n->kind = JsonValue::Kind::kArray;
    ++pos_;
    Space();
    if (Peek(']')) {
      ++pos_;
      return true;
    }
    while (true) {
      Space();
      n->items.emplace_back();
      // The child is parsed in place. Deeper calls grow only the child's own lists, so the pointer
      // to back() stays valid until the next emplace_back.
      if (!Value(&n->items.back(), depth + 1)) return false;
      Space();
      if (Peek(',')) {
        ++pos_;
        continue;
      }
      if (Peek(']')) {
        ++pos_;
        return true;
      }
      return Set("after array element");
    }
  }

  bool Object(JsonValue* n, int depth) {
    n->kind = JsonValue::Kind::kObject;
    ++pos_;
    Space();
    if (Peek('}')) {
      ++pos_;
      return true;
    }
    while (true) {
      Space();
      // Also reached after a comma, so a trailing comma as in `{"a":1,}` fails here at the brace.
      if (!Peek('"')) return Set("looking for beginning of object key string");
      std::string key;
      if (!String(&key)) return false;
      Space();
      if (!Peek(':')) return Set("after object key");
      ++pos_;
      Space();
      // Repeated keys are all kept in text order; which one counts is up to the reader of the
      // tree.
      n->members.push_back(JsonMember{std::move(key), JsonValue()});
      if (!Value(&n->members.back().value, depth + 1)) return false;
      Space();
      if (Peek(',')) {
        ++pos_;
        continue;
      }
      if (Peek('}')) {
        ++pos_;
        return true;
      }
      return Set("after object key:value pair");
    }
  }

  std::string_view in_;
  // Stays at or below in_.size(), which the substr calls rely on, as substr throws beyond that.
  size_t pos_ = 0;
  std::string error_;
};

}  // namespace

const char* JsonKindName(JsonValue::Kind kind) {
  switch (kind) {
    case JsonValue::Kind::kNull:
      return "null";
    case JsonValue::Kind::kBool:
      return "bool";
    case JsonValue::Kind::kNumber:
      return "number";
    case JsonValue::Kind::kString:
      return "string";
    case JsonValue::Kind::kArray:
      return "array";
    case JsonValue::Kind::kObject:
      return "object";
  }
  // Reached only by a kind outside the enumerators.
  return "value";
}

// The parser only views text, while the tree owns copies of its strings, so text need not outlive
// the call.
Result<JsonValue> ParseJsonDocument(std::string_view text) {
  return Parser(text).Document();
}

}  // namespace lr::text
