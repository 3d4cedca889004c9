#include "internal/server/middleware/trace_header.h"

#include <utility>

namespace lr::middleware {

Middleware TracerHeader() {
  return [](Handler next) -> Handler {
    return [next = std::move(next)](const Ctx& ctx, const Message& req, Done done) {
      // Set first: the reply's headers are read once the operation has answered.
      if (!ctx.trace_id().empty()) SetReplyHeader(ctx, kTraceIdHeader, ctx.trace_id());
      next(ctx, req, std::move(done));
    };
  };
}

}  // namespace lr::middleware
