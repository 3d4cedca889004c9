// Scores (0 to 10) and stars (0 to 5) are stored as ten times their value, truncated.
#pragma once

#include <cstdint>
#include <optional>

namespace lr::biz {

// Ten times value in single precision, truncated towards zero; nothing when value is below 0,
// above max or not a finite number.
std::optional<int32_t> TenthsOf(float value, float max);

// The shown value of stored tenths: the integer as a float divided by 10.
float FromTenths(int64_t tenths);

}  // namespace lr::biz
