// What a client reads after decoding a compressed body.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lr::testing {

// The bytes of a whole gzip stream; nothing when it is broken, cut short or followed by more.
std::optional<std::string> Gunzip(std::string_view encoded);

// The same for a brotli stream.
std::optional<std::string> Unbrotli(std::string_view encoded);

}  // namespace lr::testing
