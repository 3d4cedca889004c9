// The middleware chain around every API operation. A handler takes the request context, the
// decoded request message and a continuation that gets the reply or a failure (perhaps later,
// from another thread); a middleware takes the next handler and returns a handler. The first
// middleware of a list is the outermost.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/server/contract/operation.h"

namespace lr::middleware {

using contract::Done;
using contract::Message;
using contract::MessagePtr;
using Handler = contract::Handler;
using Middleware = std::function<Handler(Handler)>;

// Wraps the handler so that middlewares[0] runs first.
Handler Chain(const std::vector<Middleware>& middlewares, Handler handler);

// Adds a header to the reply of the request that the context belongs to; does nothing outside
// the HTTP server.
void SetReplyHeader(const Ctx& ctx, std::string name, std::string value);

}  // namespace lr::middleware
