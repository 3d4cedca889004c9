// Pieces of the compact JSON the stored lists are written in: keys as given (they are the
// writer's own constants, never escaped) and whole numbers in decimal.
#pragma once

#include <charconv>
#include <string>
#include <string_view>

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

}  // namespace lr::text
