// A JSON text parsed whole into a small tree: the strict grammar of the general encoding's
// readers, at most 100 levels deep, invalid UTF-8 and lone surrogates read as U+FFFD. Failures
// carry the texts those readers have always logged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/base/result.h"

namespace lr::text {

struct JsonMember;

struct JsonValue {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool flag = false;
  std::string text;  // a number's literal or a string's decoded value
  std::vector<JsonValue> items;
  std::vector<JsonMember> members;  // an object's keys and values, in text order
};

struct JsonMember {
  std::string key;
  JsonValue value;
};

// "null", "bool", "number", "string", "array" or "object".
const char* JsonKindName(JsonValue::Kind kind);

// The one value of text, white space allowed around it.
Result<JsonValue> ParseJsonDocument(std::string_view text);

}  // namespace lr::text
