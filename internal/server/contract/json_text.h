// JSON string escaping shared by the writers.
#pragma once

#include <string>
#include <string_view>

namespace lr::contract {

// Appends s as a quoted JSON string. Invalid UTF-8 bytes become \ufffd. html_safe also escapes
// "<", ">", "&", U+2028 and U+2029, as the general encoder of the plain endpoints does.
void AppendJsonString(std::string* out, std::string_view s, bool html_safe);

}  // namespace lr::contract

namespace lr::contract {

// Standard base64 with padding, the JSON form of a bytes field.
std::string Base64(std::string_view bytes);

}  // namespace lr::contract
