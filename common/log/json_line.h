// Builds one JSON object line member by member, in the order the members are added.
#pragma once

#include <chrono>
#include <source_location>
#include <string>
#include <string_view>

#include "common/log/value.h"

namespace lr::log {

// The text a value has when it stands as a key.
std::string KeyText(const Value& v);

// The calling file cut to its last two path elements, a colon and the line: "data/video.cpp:42".
std::string CallerText(const std::source_location& loc);

// Local time texts.
std::string LocalDateTime(std::chrono::system_clock::time_point t);  // 2024-01-02 15:04:05
std::string LocalRfc3339(std::chrono::system_clock::time_point t);   // 2024-01-02T15:04:05+08:00

class JsonLine {
 public:
  JsonLine() { out_.push_back('{'); }

  void AddString(std::string_view key, std::string_view value);
  void Add(std::string_view key, const Value& value);
  // The call's pairs, read as key, value ...; a lone last key gets an empty text so no pair is
  // lost.
  void AddPairs(const Values& kv);

  // The finished object, without a line feed.
  std::string Finish() &&;

 private:
  void Key(std::string_view key);

  std::string out_;
  bool first_ = true;
};

}  // namespace lr::log
