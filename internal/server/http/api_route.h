// One generated API route: decodes the request message (query string for GET, body for POST),
// runs the middleware chain around the operation's handler and encodes the reply or the error.
#pragma once

#include "internal/server/contract/operation.h"
#include "internal/server/middleware/middleware.h"
#include "internal/server/transport/http_types.h"

namespace lr::http {

class ApiRoute {
 public:
  // chain: the middlewares, outermost first, put around the operation's handler once.
  ApiRoute(contract::Operation op, const std::vector<middleware::Middleware>& chain);

  const contract::Operation& operation() const { return op_; }

  // Whether the request's body is long enough to be decoded on a thread of its own; it is
  // served on a fiber then (see RunOnFiber), so that its serving thread goes on meanwhile.
  bool DecodesAside(const HttpRequest& req) const;

  // Whether the request asks for a reply that may hold a whole table (see Operation).
  bool Unbounded(const HttpRequest& req) const;

  // ctx carries the request's deadline; the route adds the transport and the operation name.
  HttpReply Serve(const Ctx& ctx, const HttpRequest& req) const;

 private:
  HttpReply Answer(const Ctx& ctx, const HttpRequest& req) const;

  contract::Operation op_;
  middleware::Handler handler_;
  bool operator_route_;  // a console operation: no cache keeps its replies
};

}  // namespace lr::http
