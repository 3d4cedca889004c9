// The JSON form of a bytes field, shared by the writers.
#pragma once

#include <string>
#include <string_view>

namespace lr::contract {

// Standard base64 with padding, the JSON form of a bytes field.
std::string Base64(std::string_view bytes);

}  // namespace lr::contract
