// The stored form of an advertisement's positions: the JSON text of an array of identifiers,
// "null" when there is none.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/result.h"

namespace lr::biz {

// [1001,1003], or null for an empty list.
std::string EncodeShowPosition(const std::vector<int64_t>& positions);

// The identifiers of a stored text; null gives none. Anything but an array of integers (or
// null) fails with a text that says where.
Result<std::vector<int64_t>> DecodeShowPosition(std::string_view text);

}  // namespace lr::biz
