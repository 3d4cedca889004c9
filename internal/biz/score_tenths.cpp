#include "internal/biz/score_tenths.h"

#include <cmath>

namespace lr::biz {

std::optional<int32_t> TenthsOf(float value, float max) {
  // NaN passes neither comparison, so it is refused explicitly.
  if (!std::isfinite(value) || value < 0.0F || value > max) return std::nullopt;
  const float scaled = value * 10.0F;
  return static_cast<int32_t>(scaled);
}

float FromTenths(int64_t tenths) {
  return static_cast<float>(tenths) / 10.0F;
}

}  // namespace lr::biz
