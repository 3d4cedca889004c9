/*
 * Converts between a list of position values and one integer mask, using the generated enumeration
 * as the list of known values.
 */
#include "internal/biz/position_list.h"

#include <google/protobuf/descriptor.h>

#include "lumenreel/v1/common/common.pb.h"

namespace lr::biz {

int32_t PositionMask(const google::protobuf::RepeatedField<int>& positions) {
  int32_t mask = 0;
  for (int p : positions) mask |= p;
  return mask;
}

void AppendPositions(int32_t mask, google::protobuf::RepeatedField<int>* positions) {
  const auto* values = ::api::duvevi_vovi::v1::common::PositionType_descriptor();
  for (int i = 0; i < values->value_count(); ++i) {
    const int v = values->value(i)->number();
    // For a value of several bits, all must be set; mask 5 yields 1 and 4 where those are named.
    if (v != 0 && (mask & v) == v) positions->Add(v);
  }
}

}  // namespace lr::biz
