// Watches the body of a package delivery for its access key while the body arrives: the first
// member of the JSON object named "key" (in any letter case), which the platform writes ahead of
// the file data. Only a valid key lets the body grow past the server's general limit, so nobody
// without one can have a large body stored. A key written with escapes, a key that is not text,
// a body that is not an object, or an object without a key proves nothing.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "internal/server/transport/body_rule.h"

namespace lr::service::common {

class PackageKeyWatch final : public http::BodyWatch {
 public:
  // True when the key is valid.
  using Check = std::function<bool(std::string_view key)>;
  explicit PackageKeyWatch(Check check) : check_(std::move(check)) {}

  Verdict See(std::string_view bytes) override;

 private:
  enum class State {
    kStart,        // before the opening brace
    kBeforeName,   // before a member's name (or the closing brace)
    kName,         // inside a member's name
    kAfterName,    // before the colon
    kBeforeValue,  // before a member's value
    kKeyText,      // inside the key's text
    kString,       // inside another member's text
    kNested,       // inside another member's object or array
    kScalar,       // inside another member's number or literal
    kAfterValue,   // before a comma or the closing brace
  };

  Verdict Step(char c);

  Check check_;
  State state_ = State::kStart;
  Verdict verdict_ = Verdict::kUndecided;
  std::string text_;        // the name or the key being read
  bool plain_name_ = true;  // the name holds no escape and is short enough to be "key"
  bool escaped_ = false;    // the previous character of a string was a backslash
  size_t depth_ = 0;        // of a nested value
  bool nested_string_ = false;
};

}  // namespace lr::service::common
