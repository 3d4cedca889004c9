// A small JSON reader for the lists the collection tables keep as text: the whole document is
// parsed into a tree, so that a reader can skip what has the wrong type and keep the rest.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/base/result.h"

namespace lr::collectjson {

struct JsonNode {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool boolean = false;
  std::string text;  // a number's literal, or a string's decoded value
  std::vector<JsonNode> items;
  std::vector<std::pair<std::string, JsonNode>> members;  // in document order
};

// Standard JSON, white space allowed around values; anything after the value is refused.
Result<JsonNode> ParseJson(std::string_view text);

// A number node holding a whole number that fits T (no fraction, no exponent).
bool WholeNumber(const JsonNode& node, int64_t* out);

}  // namespace lr::collectjson
