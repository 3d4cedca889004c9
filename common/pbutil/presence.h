// Whether a singular protobuf field holds something other than its zero value, the rule by
// which empty fields are left out of written documents.
#pragma once

namespace google::protobuf {
class FieldDescriptor;
class Message;
}  // namespace google::protobuf

namespace lr::pbutil {

// For a singular field: a message field when set; a scalar when not 0, false or "".
bool HoldsNonZero(const google::protobuf::Message& msg, const google::protobuf::FieldDescriptor* f);

}  // namespace lr::pbutil
