/*
 * Moves one cursor over a JSON text and reports failures with the offset where it stands. The
 * readers built on it mix these steps with the Array and Object templates, which call back for
 * each element. Number and String start exactly at the cursor, so white space has to be skipped
 * before them.
 */
#include "common/text/json_scan.h"

#include "common/text/json_string.h"

namespace lr::text {

// The offset is the current pos_, so the cursor has to be placed before this is called.
Error JsonScanner::Fail(std::string_view what) const {
  return Error::Plain("invalid " + std::string(options_.subject) + ": " + std::string(what) +
                      " at offset " + std::to_string(pos_));
}

void JsonScanner::SkipSpace() {
  while (pos_ < s_.size() &&
         (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) {
    ++pos_;
  }
}

// The white space stays skipped even when c is not there, so a failure after it points at the next
// real character.
bool JsonScanner::Eat(char c) {
  SkipSpace();
  if (!Peek(c)) return false;
  ++pos_;
  return true;
}

bool JsonScanner::Word(std::string_view w) {
  if (s_.substr(pos_, w.size()) != w) return false;
  pos_ += w.size();
  return true;
}

// The result is a view into the scanned text and lives only as long as that text does. After a
// failure the cursor stays where reading stopped: for `-x` at offset 0 the failure gives offset 1.
Result<std::string_view> JsonScanner::Number(std::string_view missing) {
  const std::size_t start = pos_;
  const auto digit = [&] { return pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9'; };
  const auto digits = [&] {
    if (!digit()) return false;
    while (digit()) ++pos_;
    return true;
  };
  if (Peek('-')) ++pos_;
  // After a leading 0 no more integer digits are taken: `012` yields `0` and leaves `12` to the
  // caller.
  if (Peek('0')) {
    ++pos_;
  } else if (!digits()) {
    return Fail(missing);
  }
  if (Peek('.')) {
    ++pos_;
    if (!digits()) return Fail("bad number");
  }
  if (Peek('e') || Peek('E')) {
    ++pos_;
    if (Peek('+') || Peek('-')) ++pos_;
    if (!digits()) return Fail("bad number");
  }
  return s_.substr(start, pos_ - start);
}

Error JsonScanner::String(std::string* out) {
  if (!Peek('"')) return Fail("expected a string");
  const JsonStringScan scan = ScanJsonString(s_, pos_, out, {.repair_utf8 = options_.repair_utf8});
  pos_ = scan.pos;
  switch (scan.fault) {
    case JsonStringFault::kNone:
      return {};
    case JsonStringFault::kCut:
      return Fail("unterminated string");
    case JsonStringFault::kControl:
      return Fail("control character in a string");
    case JsonStringFault::kBadEscape:
      return Fail("bad escape");
    case JsonStringFault::kShortHex:
      return Fail("short \\u escape");
    case JsonStringFault::kBadHex:
      return Fail("bad \\u escape");
  }
  return {};
}

}  // namespace lr::text
