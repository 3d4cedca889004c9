// The reading side of the general JSON encoding that the platform link and the plain endpoints
// speak (PrintPlain is its writing side): one object per message, keys naming fields by their
// proto name in any letter case, unknown keys ignored, a missing key or a null leaving its field
// as it was (a null list, map or message is emptied). A value of the wrong JSON type fails.
#pragma once

#include <string_view>
#include <vector>

#include <google/protobuf/message.h>

#include "common/base/result.h"

namespace lr::pbutil {

struct PlainRead {
  bool present = false;  // false when the text is the JSON null: msg is left untouched
  // The top-level fields the text gave a value other than null, in the order first given.
  std::vector<const google::protobuf::FieldDescriptor*> given;
};

// Decodes json over msg. Text that is not JSON changes nothing; a value of the wrong type fails
// and leaves the fields decoded before it in place. A later key for the same field wins.
Result<PlainRead> DecodePlain(std::string_view json, google::protobuf::Message* msg);

}  // namespace lr::pbutil
