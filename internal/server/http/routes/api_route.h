// One generated API route: decodes the request message (query string for GET, body for POST),
// runs the middleware chain around the operation's handler and encodes the reply or the error.
#pragma once

#include <memory>

#include "common/base/continuation.h"
#include "internal/server/contract/operation.h"
#include "internal/server/http/connection/body_budget.h"
#include "internal/server/http/connection/decode_threads.h"
#include "internal/server/middleware/middleware.h"
#include "internal/server/transport/http_types.h"

namespace lr::http {

class ApiRoute {
 public:
  // chain: the middlewares, outermost first, put around the operation's handler once.
  // spool_budget: the disk its reply files share (null: the process's, see ReplySpoolBudget).
  // decode_threads: where long bodies are decoded (null: in place).
  ApiRoute(contract::Operation op, const std::vector<middleware::Middleware>& chain,
           BodyBudget* spool_budget = nullptr, DecodeThreads* decode_threads = nullptr);

  const contract::Operation& operation() const { return op_; }

  // Whether the request's body is long enough to be decoded on a thread of its own (with a
  // serving thread to come back to, and decoding threads), so that its serving thread goes on
  // meanwhile.
  bool DecodesAside(const HttpRequest& req) const;

  // How large a request's reply may be (see Operation): kWhole when it may hold a whole table
  // and the operation's count, run with ctx, does not find it small. Such replies wait their
  // turn at the gate and go to a file as they are made; small ones are built as pages are.
  enum class Size { kBounded, kSmall, kWhole };
  Size Weigh(const Ctx& ctx, const HttpRequest& req) const;

  // ctx carries the request's deadline; the route adds the transport and the operation name.
  // answer gets the reply once: before Serve returns when the operation answers at once, else
  // once its work (a count's commit, a long decode) has ended. The request's continuations go on
  // on serving_thread; without one, where that work ended. req must stay valid until answer ran.
  // Serve throws nothing: an operation that fails to answer answers 500.
  // small: the request was weighed kSmall, so its reply is built in memory.
  void Serve(const Ctx& ctx, const HttpRequest& req,
             std::shared_ptr<const ServingThread> serving_thread, Then<HttpReply> answer,
             bool small = false) const;
  // The same, blocking until the reply is made: for a thread that serves nothing else (tests).
  HttpReply Serve(const Ctx& ctx, const HttpRequest& req) const;

 private:
  // Runs the chain over the decoded message; ctx holds transport.
  void Run(const Ctx& ctx, Transport* transport, const HttpRequest& req,
           std::shared_ptr<contract::Message> msg, Then<HttpReply> reply, bool small) const;

  contract::Operation op_;
  middleware::Handler handler_;
  bool operator_route_;  // a console operation: no cache keeps its replies
  BodyBudget* spool_budget_;
  DecodeThreads* decode_threads_;
};

}  // namespace lr::http
