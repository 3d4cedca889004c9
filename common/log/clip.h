// Texts that come from outside (request messages, the failures they cause) are cut before they
// reach a log line, so the log never grows faster than the requests that feed it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lr::log {

// The most a log line quotes of one such text.
inline constexpr size_t kQuotedMax = 4096;
// The most any one value of a line holds, whoever wrote it: room for a recovery line's 64 KiB
// stack beside its cut texts.
inline constexpr size_t kLineValueMax = 80 * 1024;

// The longest start of s of at most n bytes that ends on a whole UTF-8 character.
size_t Utf8Prefix(std::string_view s, size_t n);

// What stands after a cut text: "…(1000024 bytes)", the length the whole text had.
std::string ClipMarker(uint64_t whole_bytes);

// s itself when it fits in limit bytes; otherwise its start and the marker.
std::string Clip(std::string_view s, size_t limit = kQuotedMax);

}  // namespace lr::log
