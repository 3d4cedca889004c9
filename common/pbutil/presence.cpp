/*
 * Tests one field by reflection, picking the getter by the field's C++ type because the two must
 * match. The field must belong to the message's own type.
 */
#include "common/pbutil/presence.h"

#include <google/protobuf/message.h>

namespace lr::pbutil {

bool HoldsNonZero(const google::protobuf::Message& m, const google::protobuf::FieldDescriptor* f) {
  using FD = google::protobuf::FieldDescriptor;
  const google::protobuf::Reflection* r = m.GetReflection();
  switch (f->cpp_type()) {
    case FD::CPPTYPE_INT32:
      return r->GetInt32(m, f) != 0;
    case FD::CPPTYPE_INT64:
      return r->GetInt64(m, f) != 0;
    case FD::CPPTYPE_UINT32:
      return r->GetUInt32(m, f) != 0;
    case FD::CPPTYPE_UINT64:
      return r->GetUInt64(m, f) != 0;
    case FD::CPPTYPE_FLOAT:
      // Negative zero counts as zero; NaN does not.
      return r->GetFloat(m, f) != 0;
    case FD::CPPTYPE_DOUBLE:
      return r->GetDouble(m, f) != 0;
    case FD::CPPTYPE_BOOL:
      return r->GetBool(m, f);
    case FD::CPPTYPE_ENUM:
      return r->GetEnumValue(m, f) != 0;
    case FD::CPPTYPE_STRING: {
      // The getter may return a reference to scratch, which therefore has to live until the
      // emptiness test is done. Bytes fields come this way too.
      std::string scratch;
      return !r->GetStringReference(m, f, &scratch).empty();
    }
    case FD::CPPTYPE_MESSAGE:
      return r->HasField(m, f);
  }
  return false;
}

}  // namespace lr::pbutil
