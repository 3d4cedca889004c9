// The text form of an enumeration number: the declared value's name, or the number's decimal
// digits when the enumeration declares no such value (the generated *_Name gives "" there).
#pragma once

#include <string>

namespace google::protobuf {
class EnumDescriptor;
}  // namespace google::protobuf

namespace lr::pbutil {

std::string EnumName(const google::protobuf::EnumDescriptor* e, int number);

}  // namespace lr::pbutil
