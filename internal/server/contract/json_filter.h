// Drops the keys of a JSON body that name no field of the message, so the protobuf parser can
// run strict: an enumeration name that the type does not declare then fails instead of being
// dropped with the unknown keys.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace google::protobuf {
class Descriptor;
class FieldDescriptor;
}  // namespace google::protobuf

namespace lr::contract {

// The body without unknown keys; nullopt when the body is not well-formed JSON (the parser
// then reports the fault on the original text).
std::optional<std::string> DropUnknownKeys(std::string_view json,
                                           const google::protobuf::Descriptor* d);

// The field that a request key names: its proto name or its JSON name.
const google::protobuf::FieldDescriptor* FieldByKey(const google::protobuf::Descriptor* d,
                                                    std::string_view key);

// Types with a JSON form of their own, copied as they are.
bool IsWellKnown(const google::protobuf::Descriptor* d);

}  // namespace lr::contract
