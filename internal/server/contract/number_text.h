// Number texts as JSON writes them: the shortest text that reads back to the same value, in
// plain decimal unless the magnitude is below 1e-6 or at least 1e21.
#pragma once

#include <string>

namespace lr::contract {

// 32-bit values use the shortest text of the float itself. Non-finite values are written
// "NaN", "Infinity" and "-Infinity" (JSON writers quote them).
void AppendFloat(std::string* out, double v, bool is_float32);

std::string FloatText(double v, bool is_float32);

}  // namespace lr::contract
