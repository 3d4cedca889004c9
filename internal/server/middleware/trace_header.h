// The trace header: once the inner handlers return, the reply carries "X-Trace-Id" with the
// call's trace identifier, on success and on failure alike.
#pragma once

#include "internal/server/middleware/middleware.h"

namespace lr::middleware {

inline constexpr char kTraceIdHeader[] = "X-Trace-Id";

Middleware TracerHeader();

}  // namespace lr::middleware
