/*
 * Looks the number up through the runtime descriptor; among aliases of one number, the first
 * declared name is given.
 */
#include "common/pbutil/enum_name.h"

#include <google/protobuf/descriptor.h>

namespace lr::pbutil {

std::string EnumName(const google::protobuf::EnumDescriptor* e, int number) {
  const google::protobuf::EnumValueDescriptor* v = e->FindValueByNumber(number);
  return v != nullptr ? v->name() : std::to_string(number);
}

}  // namespace lr::pbutil
