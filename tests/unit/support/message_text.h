// The text form that the codec suites compare decoded messages with: one line, fields in
// number order, UTF-8 left readable (not escaped byte by byte), no trailing space.
#pragma once

#include <google/protobuf/message.h>
#include <google/protobuf/text_format.h>

#include <string>

namespace lr::testing {

inline std::string MessageText(const google::protobuf::Message& m) {
  google::protobuf::TextFormat::Printer p;
  p.SetSingleLineMode(true);
  p.SetUseUtf8StringEscaping(true);
  std::string s;
  p.PrintToString(m, &s);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace lr::testing
