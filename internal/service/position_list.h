// Display positions of categories and albums: a list of PositionType values in the API, their
// bitwise OR in the database.
#pragma once

#include <cstdint>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/repeated_field.h>

#include "lumenreel/v1/common/common.pb.h"

namespace lr::service {

// The OR of the values; an empty list gives 0.
inline int32_t PositionMask(const google::protobuf::RepeatedField<int>& positions) {
  int32_t mask = 0;
  for (int p : positions) mask |= p;
  return mask;
}

// Appends every named position other than 0 whose bit is set in mask, in the enumeration's
// order, each once.
inline void AppendPositions(int32_t mask, google::protobuf::RepeatedField<int>* positions) {
  const auto* values = ::api::duvevi_vovi::v1::common::PositionType_descriptor();
  for (int i = 0; i < values->value_count(); ++i) {
    const int v = values->value(i)->number();
    if (v != 0 && (mask & v) == v) positions->Add(v);
  }
}

}  // namespace lr::service
