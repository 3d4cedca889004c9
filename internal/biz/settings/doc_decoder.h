// Reads a stored setting document into its message. Strict where the stored form is: the text
// must be one JSON object; numbers must fit their field (integers without fraction or
// exponent, 32-bit fields in range, enumerations as numbers only); texts must be strings. Keys
// are the proto field names; keys that name no field are skipped; a field whose key is absent
// keeps the value it had.
#pragma once

#include <string_view>

#include "common/base/error.h"

namespace google::protobuf {
class Message;
}

namespace lr::settings {

// A plain failure naming what did not fit; the message may then hold part of the document.
Error DecodeDoc(std::string_view text, google::protobuf::Message* doc);

}  // namespace lr::settings
