// The number texts of a stored setting document (its strings use text::kSettingsDocument).
#pragma once

#include <string>

namespace lr::settings {

// The shortest text that reads back to the same value: plain decimal from 1e-6 up to below
// 1e21, exponent form ("1e-7", "1e+21") outside. The value must be finite.
void AppendFloat32(std::string* out, float v);
void AppendFloat64(std::string* out, double v);

}  // namespace lr::settings
