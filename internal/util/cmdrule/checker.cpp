/*
 * Turns a field's rule text into a list of rules once, when FieldRules is built, and then checks
 * values against that list. A malformed rule text throws std::invalid_argument at construction,
 * while a value that breaks a rule gives back a failure text, with an empty string meaning it
 * passed. JoinFailures merges several such texts into one.
 */
#include "internal/util/cmdrule/checker.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace lr::util {
namespace {

[[noreturn]] void Refuse(std::string_view name, std::string_view why) {
  throw std::invalid_argument("rules of " + std::string(name) + ": " + std::string(why));
}

// The whole text must be one number that fits 64 bits: an empty text, "10x" or " 5" is refused.
int64_t Number(std::string_view name, std::string_view s) {
  int64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) Refuse(name, "bad number " + std::string(s));
  return v;
}

// Gives at least one piece: "a||b" yields "a", "" and "b", and an empty text yields one empty
// piece.
std::vector<std::string> Split(std::string_view s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t at = s.find(sep, start);
    out.emplace_back(
        s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

// Reads word(args)~text. The failure text is cut off at the first "~" before parentheses are
// looked for, so it may contain some itself.
Rule ParseOne(std::string_view name, std::string_view text) {
  Rule r;
  const size_t tilde = text.find('~');
  if (tilde != std::string_view::npos) {
    r.text = std::string(text.substr(tilde + 1));
    text = text.substr(0, tilde);
  }
  const size_t open = text.find('(');
  const std::string_view word = text.substr(0, open);
  std::string_view args;
  if (open != std::string_view::npos) {
    if (text.back() != ')') Refuse(name, "unclosed arguments");
    // Drops both parentheses: "range(1|50)" has 11 characters with "(" at 5, leaving 11 - 5 - 2 =
    // 4, "1|50".
    args = text.substr(open + 1, text.size() - open - 2);
  }
  if (word == "required" || word == "optional") {
    if (open != std::string_view::npos) Refuse(name, std::string(word) + " takes no arguments");
    r.kind = word == "required" ? Rule::Kind::kRequired : Rule::Kind::kOptional;
    return r;
  }
  if (word != "range" && word != "in") Refuse(name, "unknown rule " + std::string(word));
  // Check reports a failure by returning this text, so an empty one would read as a pass.
  if (r.text.empty()) Refuse(name, std::string(word) + " needs its failure text");
  std::vector<std::string> parts = Split(args, '|');
  if (word == "range") {
    if (parts.size() != 2) Refuse(name, "range needs two bounds");
    r.kind = Rule::Kind::kRange;
    r.low = Number(name, parts[0]);
    r.high = Number(name, parts[1]);
    return r;
  }
  // Split returns one empty piece for empty arguments, so the arguments themselves are tested
  // instead of the piece count.
  if (args.empty()) Refuse(name, "in needs alternatives");
  r.kind = Rule::Kind::kIn;
  r.allowed = std::move(parts);
  return r;
}

// The value's text form: a number in decimal, a text as it is; a list has none.
bool TextForm(const RuleValue& v, std::string* out) {
  switch (v.kind) {
    case RuleValue::Kind::kInt:
      *out = std::to_string(v.number);
      return true;
    case RuleValue::Kind::kText:
      *out = std::string(v.text);
      return true;
    case RuleValue::Kind::kList:
      return false;
  }
  return false;
}

bool Passes(const Rule& r, const RuleValue& v) {
  switch (r.kind) {
    case Rule::Kind::kRequired:
    case Rule::Kind::kOptional:
      return true;
    case Rule::Kind::kRange:
      // Bounds apply to numbers; a text or list value never lies in a range.
      return v.kind == RuleValue::Kind::kInt && v.number >= r.low && v.number <= r.high;
    case Rule::Kind::kIn: {
      std::string s;
      // Alternatives are compared as text, so the number 3 matches "3" but not "03".
      if (!TextForm(v, &s)) return false;
      return std::find(r.allowed.begin(), r.allowed.end(), s) != r.allowed.end();
    }
  }
  return false;
}

}  // namespace

bool RuleValue::IsZero() const {
  switch (kind) {
    case Kind::kInt:
      return number == 0;
    case Kind::kText:
      return text.empty();
    case Kind::kList:
      return size == 0;
  }
  return true;
}

FieldRules::FieldRules(std::string_view name, std::string_view rules) : name_(name) {
  // Failure texts hold no ASCII comma, so every comma ends a rule.
  if (rules.empty()) return;
  // Parentheses do not shield a comma, which is why arguments are separated by "|".
  for (const std::string& one : Split(rules, ',')) {
    if (one.empty()) Refuse(name, "empty rule");
    rules_.push_back(ParseOne(name, one));
  }
}

// A zero value is tested only for a required rule: 0 passes "range(1|50)" when the field is not
// required. Other values go through the rules in written order, and the first one broken supplies
// the text.
std::string FieldRules::Check(const RuleValue& value) const {
  if (value.IsZero()) {
    for (const Rule& r : rules_) {
      if (r.kind == Rule::Kind::kRequired) {
        return r.text.empty() ? name_ + ": non zero value required" : r.text;
      }
    }
    return {};
  }
  for (const Rule& r : rules_) {
    if (!Passes(r, value)) return r.text;
  }
  return {};
}

// Sorting makes the joined text independent of the order in which fields were checked. Duplicates
// stay, and no failures give an empty string.
std::string JoinFailures(std::vector<std::string> failures) {
  std::sort(failures.begin(), failures.end());  // byte order
  std::string out;
  for (size_t i = 0; i < failures.size(); ++i) {
    if (i > 0) out += ';';
    out += failures[i];
  }
  return out;
}

}  // namespace lr::util
