/*
 * Decides, while a body is still arriving, whether its JSON object carries a valid access key,
 * without buffering the body. See feeds characters one by one to Step, a state machine whose
 * fields hold all progress, so a chunk may end anywhere, even inside an escape. Other members are
 * followed just closely enough to find where they end; they are not validated. The first member
 * named key settles the outcome through check_.
 */
#include "internal/service/common/package_key_watch.h"

#include <strings.h>

namespace lr::service::common {
namespace {

// A key is a sealed envelope of a few dozen characters; anything far longer is no key.
constexpr size_t kMaxKeyText = 4096;

bool Space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

http::BodyWatch::Verdict PackageKeyWatch::See(std::string_view bytes) {
  for (char c : bytes) {
    // A verdict is final: later bytes are not read, so check_ runs at most once per watch.
    if (verdict_ != Verdict::kUndecided) break;
    verdict_ = Step(c);
  }
  return verdict_;
}

http::BodyWatch::Verdict PackageKeyWatch::Step(char c) {
  switch (state_) {
    case State::kStart:
      if (Space(c)) return Verdict::kUndecided;
      if (c != '{') return Verdict::kUnproven;
      state_ = State::kBeforeName;
      return Verdict::kUndecided;
    case State::kBeforeName:
      if (Space(c)) return Verdict::kUndecided;
      if (c != '"') return Verdict::kUnproven;  // the end of the object, or no JSON
      state_ = State::kName;
      text_.clear();
      plain_name_ = true;
      escaped_ = false;
      return Verdict::kUndecided;
    case State::kName:
      if (escaped_) {
        escaped_ = false;
      } else if (c == '\\') {
        escaped_ = true;
        plain_name_ = false;
      } else if (c == '"') {
        state_ = State::kAfterName;
      } else if (text_.size() < 3) {
        text_ += c;
      } else {
        // A fourth character: "keys" leaves "key" in text_, and only this flag keeps it from
        // matching.
        plain_name_ = false;
      }
      return Verdict::kUndecided;
    case State::kAfterName:
      if (Space(c)) return Verdict::kUndecided;
      if (c != ':') return Verdict::kUnproven;
      state_ = State::kBeforeValue;
      return Verdict::kUndecided;
    case State::kBeforeValue: {
      if (Space(c)) return Verdict::kUndecided;
      const bool key =
          plain_name_ && text_.size() == 3 && strncasecmp(text_.c_str(), "key", 3) == 0;
      if (key) {
        // The first key must be text; a later one gets no chance.
        if (c != '"') return Verdict::kUnproven;
        state_ = State::kKeyText;
        text_.clear();
        return Verdict::kUndecided;
      }
      escaped_ = false;
      if (c == '"') {
        state_ = State::kString;
      } else if (c == '{' || c == '[') {
        state_ = State::kNested;
        depth_ = 1;
        nested_string_ = false;
      } else {
        state_ = State::kScalar;
      }
      return Verdict::kUndecided;
    }
    case State::kKeyText:
      if (c == '"') return check_(text_) ? Verdict::kProven : Verdict::kUnproven;
      // The length test bounds text_ before anything is proven: the 4096th character is still
      // stored, one more ends the watch.
      if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || text_.size() >= kMaxKeyText) {
        return Verdict::kUnproven;
      }
      text_ += c;
      return Verdict::kUndecided;
    case State::kString:
      if (escaped_) {
        escaped_ = false;
      } else if (c == '\\') {
        escaped_ = true;
      } else if (c == '"') {
        state_ = State::kAfterValue;
      }
      return Verdict::kUndecided;
    case State::kNested:
      // Brackets inside a string must not change depth_, so strings and their escapes are followed
      // here too.
      if (nested_string_) {
        if (escaped_) {
          escaped_ = false;
        } else if (c == '\\') {
          escaped_ = true;
        } else if (c == '"') {
          nested_string_ = false;
        }
      } else if (c == '"') {
        nested_string_ = true;
        escaped_ = false;
      } else if (c == '{' || c == '[') {
        // One count serves both kinds of bracket: [{}] runs 1, 2, 1, 0.
        ++depth_;
      } else if ((c == '}' || c == ']') && --depth_ == 0) {
        state_ = State::kAfterValue;
      }
      return Verdict::kUndecided;
    case State::kScalar:
      // A number or literal has no closing mark of its own, so the comma or brace that ends it is
      // handled here, not in kAfterValue.
      if (c == ',') {
        state_ = State::kBeforeName;
      } else if (c == '}') {
        return Verdict::kUnproven;
      } else if (Space(c)) {
        state_ = State::kAfterValue;
      }
      return Verdict::kUndecided;
    case State::kAfterValue:
      if (Space(c)) return Verdict::kUndecided;
      if (c == ',') {
        state_ = State::kBeforeName;
        return Verdict::kUndecided;
      }
      return Verdict::kUnproven;  // the end of the object without a key, or no JSON
  }
  return Verdict::kUnproven;
}

}  // namespace lr::service::common
