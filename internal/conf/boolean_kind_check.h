// The protobuf JSON parser accepts "true" and "false" texts for boolean fields; the configuration
// takes only real booleans there, as for every other kind.
#pragma once

#include "common/base/error.h"
#include "internal/conf/doc_value.h"

namespace google::protobuf {
class Descriptor;
}

namespace lr::conf {

// Fails when a key of `type` (either spelling, at any depth) that holds a boolean has a text.
Error CheckBooleanKinds(const DocValue& doc, const google::protobuf::Descriptor& type);

}  // namespace lr::conf
