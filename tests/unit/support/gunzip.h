// Decodes gzip-coded bodies in tests, strictly: one whole member and nothing after it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lr::testing {

// The decoded bytes; nothing when coded is not exactly one complete gzip member.
std::optional<std::string> Gunzip(std::string_view coded);

}  // namespace lr::testing
