// Trace and span identifiers in the W3C trace-context form, and the "traceparent" header that
// lets a request continue a caller's trace.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lr::util {

// 32 lower-case hexadecimal characters, never all zeros.
std::string NewTraceId();
// 16 lower-case hexadecimal characters, never all zeros.
std::string NewSpanId();

struct TraceParent {
  std::string trace_id;   // 32 hex
  std::string parent_id;  // 16 hex, the caller's span
  uint8_t flags = 0;      // bit 0: sampled
};

// Reads "version-traceid-parentid-flags"; nothing for a value the trace-context rules say to
// ignore (upper-case or non-hex digits, all-zero identifiers, version "ff", wrong lengths).
std::optional<TraceParent> ParseTraceparent(std::string_view header);

}  // namespace lr::util
