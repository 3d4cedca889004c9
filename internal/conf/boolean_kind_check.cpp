/*
 * Walks the document and the message descriptor down together and stops at the first text that
 * sits where the descriptor has a boolean. Each level pairs a map with one message type. Anything
 * that is not a map ends the descent without an error, which leaves other kind mismatches to the
 * protobuf parser.
 */
#include "internal/conf/boolean_kind_check.h"

#include <google/protobuf/descriptor.h>

#include <string>

namespace lr::conf {
namespace {

// The .proto name is tried before the JSON name, so jwt_key and jwtKey find the same field.
const google::protobuf::FieldDescriptor* FindField(const google::protobuf::Descriptor& type,
                                                   const std::string& key) {
  if (const auto* field = type.FindFieldByName(key)) return field;
  for (int i = 0; i < type.field_count(); ++i) {
    if (type.field(i)->json_name() == key) return type.field(i);
  }
  return nullptr;
}

Error Check(const DocValue& doc, const google::protobuf::Descriptor& type, const std::string& at) {
  using google::protobuf::FieldDescriptor;
  if (doc.kind() != DocValue::Kind::kMap) return Error();
  for (const auto& [key, value] : doc.entries()) {
    const FieldDescriptor* field = FindField(type, key);
    if (field == nullptr || field->is_repeated()) continue;
    // The path uses the .proto name whichever spelling the document has.
    const std::string path = at.empty() ? field->name() : at + "." + field->name();
    if (field->type() == FieldDescriptor::TYPE_BOOL && value.kind() == DocValue::Kind::kText) {
      return Error::Plain("(" + path + "): invalid value \"" + value.scalar() +
                          "\" for type TYPE_BOOL");
    }
    if (field->type() == FieldDescriptor::TYPE_MESSAGE) {
      if (Error e = Check(value, *field->message_type(), path)) return e;
    }
  }
  return Error();
}

}  // namespace

Error CheckBooleanKinds(const DocValue& doc, const google::protobuf::Descriptor& type) {
  return Check(doc, type, "");
}

}  // namespace lr::conf
