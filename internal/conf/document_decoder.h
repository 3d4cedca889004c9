// Turns the text of one configuration file into a DocValue tree.
#pragma once

#include <string>

#include "common/base/result.h"
#include "internal/conf/doc_value.h"

namespace lr::conf {

// YAML 1.2: quoted scalars are texts, plain scalars resolve by the core schema (null, booleans,
// integers, floats, else text). The root must be a mapping; an empty document gives an empty one.
Result<DocValue> DecodeYamlDocument(const std::string& text);

// A JSON object.
Result<DocValue> DecodeJsonDocument(const std::string& text);

}  // namespace lr::conf
