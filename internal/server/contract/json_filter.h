// Drops the keys of a JSON body that name no field of the message, so the protobuf parser can
// run strict: an enumeration name that the type does not declare then fails instead of being
// dropped with the unknown keys. On the way it refuses values whose shape the message cannot
// hold, which the protobuf parser would otherwise bend to fit: a single value or an object for a
// list field, a list as an item of a list.
#pragma once

#include <string>
#include <string_view>

namespace google::protobuf {
class Descriptor;
class FieldDescriptor;
}  // namespace google::protobuf

namespace lr::contract {

struct FilteredJson {
  std::string text;     // the body without unknown keys, when fault is empty
  std::string fault;    // why the body cannot be the message
  bool syntax = false;  // the fault is that the body is not JSON (or nests too deeply)
};

FilteredJson FilterJson(std::string_view json, const google::protobuf::Descriptor* d);

// The field that a request key names: its proto name or its JSON name.
const google::protobuf::FieldDescriptor* FieldByKey(const google::protobuf::Descriptor* d,
                                                    std::string_view key);

// Types with a JSON form of their own, copied as they are.
bool IsWellKnown(const google::protobuf::Descriptor* d);

}  // namespace lr::contract
