// The one reader of JSON string tokens: escapes, surrogate pairs, raw bytes. It reports why and
// where it stopped and leaves the wording to its caller, as each reader names its failures in
// its own way.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lr::text {

enum class JsonStringFault {
  kNone,
  kCut,        // the text ends inside the string, or right after a backslash
  kControl,    // a raw byte below 0x20
  kBadEscape,  // a backslash before a letter that names no escape
  kShortHex,   // fewer than four characters left after \u
  kBadHex,     // a character among the four that is no hexadecimal digit
};

struct JsonStringPolicy {
  bool repair_utf8 = false;  // raw bytes that are not UTF-8 become U+FFFD
  // A bad \u escape is placed at the first of its four characters, or (true) at the one that is
  // no digit, the end of the text when they are cut short.
  bool hex_at_bad_digit = false;
};

struct JsonStringScan {
  JsonStringFault fault = JsonStringFault::kNone;
  std::size_t pos = 0;  // past the closing quote, or where the fault is placed
};

// Reads the string whose opening quote is s[pos], appending its value to out. A lone surrogate
// escape becomes U+FFFD; an escape after an unpaired high one is read on its own.
JsonStringScan ScanJsonString(std::string_view s, std::size_t pos, std::string* out,
                              JsonStringPolicy policy);

// How the readers whose failures read "invalid character 'c' <where>" name the place of one.
const char* JsonStringFaultPlace(JsonStringFault fault);

}  // namespace lr::text
