// Display positions of categories and albums: a list of PositionType values in the API, their
// bitwise OR in the database.
#pragma once

#include <cstdint>

#include <google/protobuf/repeated_field.h>

namespace lr::biz {

// The OR of the values; an empty list gives 0.
int32_t PositionMask(const google::protobuf::RepeatedField<int>& positions);

// Appends every named position other than 0 whose bit is set in mask, in the enumeration's
// order, each once.
void AppendPositions(int32_t mask, google::protobuf::RepeatedField<int>* positions);

}  // namespace lr::biz
