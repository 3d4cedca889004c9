// Tracing: every API call gets a trace identifier (continuing the caller's W3C "traceparent"
// when it sends a valid one) and a span identifier of its own, carried in the context so that
// the logs and the trace header can show them. Spans are exported nowhere.
#pragma once

#include "internal/server/middleware/middleware.h"

namespace lr::middleware {

Middleware Tracing();

}  // namespace lr::middleware
