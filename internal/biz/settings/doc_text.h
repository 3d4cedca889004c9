// The text parts of a stored setting document: strings with their escapes, shortest float
// text, and the UTF-8 scan both directions share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lr::settings {

// The length of the well-formed UTF-8 sequence starting at s[i] and its code point in *cp;
// 0 when the byte there starts none (a stray, overlong, surrogate or truncated sequence).
std::size_t Utf8SequenceAt(std::string_view s, std::size_t i, uint32_t* cp);

// Appends code point cp (below 0x110000, no surrogate) in UTF-8.
void AppendUtf8(std::string* out, uint32_t cp);

// Appends s as a JSON string: \" \\ \n \r \t, other controls as \u00xx, the HTML characters
// < > & and the separators U+2028 / U+2029 as \u escapes, every byte that is not valid UTF-8
// as U+FFFD, everything else as it is.
void AppendDocString(std::string* out, std::string_view s);

// The shortest text that reads back to the same value: plain decimal from 1e-6 up to below
// 1e21, exponent form ("1e-7", "1e+21") outside. The value must be finite.
void AppendFloat32(std::string* out, float v);
void AppendFloat64(std::string* out, double v);

}  // namespace lr::settings
