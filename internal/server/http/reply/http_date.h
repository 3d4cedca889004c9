// HTTP dates ("Mon, 02 Jan 2006 15:04:05 GMT").
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace lr::http {

std::string FormatHttpDate(std::time_t t);
// Reads the IMF-fixdate form; nothing for any other text.
std::optional<std::time_t> ParseHttpDate(std::string_view text);

}  // namespace lr::http
