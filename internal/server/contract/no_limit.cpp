/*
 * Looks by reflection through a message's own fields, without entering nested messages, and stops
 * at the first integer limit that is zero.
 */
#include "internal/server/contract/no_limit.h"

#include <google/protobuf/descriptor.h>

#include <string_view>

namespace lr::contract {

namespace pb = google::protobuf;
using FD = pb::FieldDescriptor;

bool AsksNoLimit(const Message& msg) {
  const pb::Descriptor* d = msg.GetDescriptor();
  const pb::Reflection* r = msg.GetReflection();
  for (int i = 0; i < d->field_count(); ++i) {
    const FD* f = d->field(i);
    const std::string_view name = f->name();
    // The getters below work on singular fields only, so lists must be skipped first; "page_limit"
    // passes the name test, "limits" does not.
    if (f->is_repeated() || (name != "limit" && !name.ends_with("_limit"))) continue;
    switch (f->cpp_type()) {
      case FD::CPPTYPE_INT32:
        // An unset field reads as its default, so a limit left out counts as zero unless another
        // default is declared.
        if (r->GetInt32(msg, f) == 0) return true;
        break;
      case FD::CPPTYPE_INT64:
        if (r->GetInt64(msg, f) == 0) return true;
        break;
      case FD::CPPTYPE_UINT32:
        if (r->GetUInt32(msg, f) == 0) return true;
        break;
      case FD::CPPTYPE_UINT64:
        if (r->GetUInt64(msg, f) == 0) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

}  // namespace lr::contract
