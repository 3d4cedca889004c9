#include "internal/server/middleware/trace_header.h"

#include <utility>

namespace lr::middleware {

Middleware TracerHeader() {
  return [](Handler next) -> Handler {
    return [next = std::move(next)](const Ctx& ctx, const Message& req) -> Result<MessagePtr> {
      Result<MessagePtr> res = next(ctx, req);
      if (!ctx.trace_id().empty()) SetReplyHeader(ctx, kTraceIdHeader, ctx.trace_id());
      return res;
    };
  };
}

}  // namespace lr::middleware
