/*
 * Derives a context with trace and span identifiers and passes it to the next handler.
 */
#include "internal/server/middleware/tracing.h"

#include <string>
#include <utility>

#include "internal/util/id/trace_id.h"

namespace lr::middleware {

Middleware Tracing() {
  return [](Handler next) -> Handler {
    return [next = std::move(next)](const Ctx& ctx, const Message& req, Done done) {
      std::string trace_id;
      if (const Transport* t = ctx.transport()) {
        if (auto parent = util::ParseTraceparent(t->Header("traceparent"))) {
          trace_id = std::move(parent->trace_id);
        }
      }
      // Still empty when there is no transport or the header did not parse; the call then starts a
      // trace of its own.
      if (trace_id.empty()) trace_id = util::NewTraceId();
      next(ctx.WithTrace(std::move(trace_id), util::NewSpanId()), req, std::move(done));
    };
  };
}

}  // namespace lr::middleware
