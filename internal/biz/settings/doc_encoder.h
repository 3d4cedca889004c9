// The stored form of a setting document: a compact JSON object of the message's non-zero
// fields, keys the proto field names in declaration order, every number (enumerations and
// 64-bit integers too) a JSON number. Other readers of the settings table rely on this text
// byte for byte.
#pragma once

#include <string>

#include "common/base/result.h"

namespace google::protobuf {
class Message;
}

namespace lr::settings {

// Fails, writing nothing, for a float that is not a number or is infinite, and for bytes and
// map fields, which no document holds.
Result<std::string> EncodeDoc(const google::protobuf::Message& doc);

}  // namespace lr::settings
