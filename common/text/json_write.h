// Pieces of the compact JSON the stored lists and the platform requests are written in: keys as
// given (they are the writer's own constants, never escaped), whole numbers in decimal, texts
// safe inside HTML; a member whose value is empty or zero is left out.
#pragma once

#include <charconv>
#include <string>
#include <string_view>

#include "common/text/escape.h"

namespace lr::text {

// `,"key":`, without the comma for the first key of an object.
inline void AppendJsonKey(std::string* out, bool* first, std::string_view key) {
  if (!*first) out->push_back(',');
  *first = false;
  out->push_back('"');
  out->append(key);
  out->append("\":");
}

template <class T>
void AppendJsonInt(std::string* out, T v) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof(buf), v);
  (void)ec;
  out->append(buf, end);
}

// `,"key":"value"` unless the value is empty.
inline void AppendJsonTextMember(std::string* out, bool* first, std::string_view key,
                                 std::string_view value) {
  if (value.empty()) return;
  AppendJsonKey(out, first, key);
  AppendQuoted(out, value, kHtmlSafe);
}

// `,"key":value` unless the value is 0.
template <class T>
void AppendJsonIntMember(std::string* out, bool* first, std::string_view key, T value) {
  if (value == 0) return;
  AppendJsonKey(out, first, key);
  AppendJsonInt(out, value);
}

}  // namespace lr::text
