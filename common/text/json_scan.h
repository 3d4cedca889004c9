// A cursor over a JSON text for the small hand-written readers: white space, the number grammar,
// strings with their escapes, and the comma-separated bodies of arrays and objects. What a value
// means, and how deep one may nest, is the reader's business.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "common/base/error.h"
#include "common/base/result.h"

namespace lr::text {

class JsonScanner {
 public:
  struct Options {
    std::string_view subject;  // failures read "invalid <subject>: <what> at offset <n>"
    bool repair_utf8 = false;  // raw string bytes that are not UTF-8 become U+FFFD
  };

  JsonScanner(std::string_view text, Options options) : s_(text), options_(options) {}

  Error Fail(std::string_view what) const;

  std::size_t pos() const { return pos_; }
  void Rewind(std::size_t pos) { pos_ = pos; }
  bool AtEnd() const { return pos_ >= s_.size(); }
  char Current() const { return s_[pos_]; }  // not at the end
  bool Peek(char c) const { return pos_ < s_.size() && s_[pos_] == c; }

  void SkipSpace();
  // White space, then c.
  bool Eat(char c);
  // The literal w right here (no white space first).
  bool Word(std::string_view w);

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)? right here; `missing` is the failure when not
  // even the integer part is there.
  Result<std::string_view> Number(std::string_view missing);

  // A string right here (at its opening quote), appended decoded to out. A lone surrogate
  // escape becomes U+FFFD; an escape after an unpaired high one is read on its own.
  Error String(std::string* out);

  // White space, then '[' ... ']': item() reads each element.
  template <class F>
  Error Array(F&& item) {
    if (!Eat('[')) return Fail("expected '['");
    if (Eat(']')) return {};
    while (true) {
      if (Error err = item()) return err;
      if (Eat(',')) continue;
      if (Eat(']')) return {};
      return Fail("expected ',' or ']'");
    }
  }

  // White space, then '{' ... '}': member(key) reads the value of each key.
  template <class F>
  Error Object(F&& member) {
    if (!Eat('{')) return Fail("expected '{'");
    if (Eat('}')) return {};
    while (true) {
      std::string key;
      SkipSpace();
      if (Error err = String(&key)) return err;
      if (!Eat(':')) return Fail("expected ':'");
      if (Error err = member(std::move(key))) return err;
      if (Eat(',')) continue;
      if (Eat('}')) return {};
      return Fail("expected ',' or '}'");
    }
  }

 private:
  std::string_view s_;
  Options options_;
  std::size_t pos_ = 0;
};

}  // namespace lr::text
