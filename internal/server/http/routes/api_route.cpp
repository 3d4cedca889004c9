#include "internal/server/http/routes/api_route.h"

#include <atomic>
#include <memory>
#include <utility>

#include "internal/server/http/connection/decode_threads.h"
#include "internal/server/http/reply/error_writer.h"
#include "internal/server/http/reply/reply_gzip.h"
#include "internal/server/http/reply/reply_spool.h"
#include "internal/server/middleware/open_operations.h"
#include "internal/server/middleware/recovery.h"
#include "internal/server/transport/operator_reply.h"
#include "internal/xerror/xerror.h"

namespace lr::http {

// Hands the reply over once, marked as the route's replies are. The last holder of a request
// whose operation never answered (its continuation threw, or was dropped) answers the
// recovery's 500, so that no request is left without a reply.
class ApiRoute::Reply {
 public:
  Reply(Answer answer, std::string accept, bool operator_route)
      : state_(std::make_shared<State>(std::move(answer), std::move(accept), operator_route)) {}

  void operator()(HttpReply reply) const { state_->Give(std::move(reply)); }
  void Fail(const Error& err) const { state_->Give(ErrorReply(state_->accept, err)); }
  const std::string& accept() const { return state_->accept; }

 private:
  struct State {
    State(Answer a, std::string acc, bool op)
        : answer(std::move(a)), accept(std::move(acc)), operator_route(op) {}
    ~State() {
      if (given.load()) return;
      try {
        Give(ErrorReply(accept, middleware::UnknownRequestError()));
      } catch (...) {
      }
    }
    void Give(HttpReply reply) {
      if (given.exchange(true)) return;
      if (operator_route) MarkOperatorReply(&reply);
      answer(std::move(reply));
    }

    Answer answer;
    const std::string accept;
    const bool operator_route;
    std::atomic<bool> given{false};
  };
  std::shared_ptr<State> state_;
};

ApiRoute::ApiRoute(contract::Operation op, const std::vector<middleware::Middleware>& chain,
                   BodyBudget* spool_budget, DecodeThreads* decode_threads)
    : op_(std::move(op)),
      handler_(middleware::Chain(chain, op_.handler)),
      operator_route_(middleware::IsOperatorOperation(op_.name)),
      spool_budget_(spool_budget != nullptr ? spool_budget : &ReplySpoolBudget()),
      decode_threads_(decode_threads) {}

bool ApiRoute::DecodesAside(const HttpRequest& req) const {
  return decode_threads_ != nullptr && op_.verb != "GET" && req.body.size() >= kDecodeAsideBytes;
}

bool ApiRoute::Unbounded(const HttpRequest& req) const {
  if (!op_.unbounded) return false;
  contract::MessagePtr msg(op_.request_prototype->New());
  Error err = op_.verb == "GET"
                  ? contract::DecodeQuery(req.raw_query, msg.get())
                  : contract::DecodeBody(req.Header("content-type"), req.body, msg.get());
  return !err && op_.unbounded(*msg);
}

HttpReply ApiRoute::Serve(const Ctx& ctx, const HttpRequest& req) const {
  return Await<HttpReply>([&](Answer answer) { Serve(ctx, req, nullptr, std::move(answer)); });
}

void ApiRoute::Serve(const Ctx& base, const HttpRequest& req, Resumer resume, Answer answer) const {
  Reply reply(std::move(answer), req.Header("accept"), operator_route_);
  try {
    auto transport = std::make_shared<Transport>();
    transport->kind = "http";
    transport->method = req.method;
    transport->url = req.target;
    transport->path = req.path;
    transport->path_template = op_.path;
    transport->remote_addr = req.remote_addr;
    transport->headers = req.headers;
    transport->reply_headers = std::make_shared<std::vector<std::pair<std::string, std::string>>>();
    transport->resume = resume;
    Ctx ctx = base.WithTransport(transport).WithOperation(op_.name);
    std::shared_ptr<contract::Message> msg(op_.request_prototype->New());

    if (op_.verb == "GET") {
      if (Error err = contract::DecodeQuery(req.raw_query, msg.get())) return reply.Fail(err);
      return Run(ctx, transport.get(), req, std::move(msg), std::move(reply));
    }
    if (!resume || !DecodesAside(req)) {
      if (Error err = contract::DecodeBody(req.Header("content-type"), req.body, msg.get())) {
        return reply.Fail(err);
      }
      return Run(ctx, transport.get(), req, std::move(msg), std::move(reply));
    }
    // A long body is decoded on a decoding thread; the request goes on from its serving thread.
    decode_threads_->Post([this, ctx, transport, &req, msg, resume, reply]() mutable {
      try {
        Error err = contract::DecodeBody(req.Header("content-type"), req.body, msg.get());
        resume([this, ctx, transport, &req, msg = std::move(msg), err = std::move(err),
                reply]() mutable {
          if (err) return reply.Fail(err);
          Run(ctx, transport.get(), req, std::move(msg), std::move(reply));
        });
      } catch (...) {
        // The request's last hold answers it.
      }
    });
  } catch (...) {
    reply.Fail(middleware::UnknownRequestError());
  }
}

void ApiRoute::Run(const Ctx& ctx, Transport* transport, const HttpRequest& req,
                   std::shared_ptr<contract::Message> msg, Reply reply) const {
  // A reply that may hold a whole table is written to a file as it is made, when it is JSON;
  // without a file it is built whole, as any other.
  std::shared_ptr<ReplySpool> spool;
  if (op_.unbounded && contract::RepliesJson(reply.accept()) && op_.unbounded(*msg)) {
    // Built whole instead, it would take the memory the file spares.
    if (!SpoolBudgetHasRoom(*spool_budget_)) {
      HttpReply busy = BusyReply(reply.accept());
      GzipReply(req, &busy);
      return reply(std::move(busy));
    }
    auto made = ReplySpool::Create(AcceptsGzip(req), spool_budget_);
    if (made.ok()) {
      spool = std::move(made).value();
      transport->reply_stream = spool;
    }
  }
  auto reply_headers = transport->reply_headers;
  // The request message lives until the operation has answered, and through this call (a
  // middleware that catches a failure thrown here still reads it).
  const std::shared_ptr<contract::Message> request = msg;
  handler_(ctx, *request,
           [&req, msg = std::move(msg), spool = std::move(spool), reply_headers,
            reply](Result<contract::MessagePtr> res) {
             const std::string& accept = reply.accept();
             HttpReply out;
             if (spool && spool->over_budget()) {
               // The operation fails with the write that found no room.
               out = BusyReply(accept);
             } else if (res.ok() && res.value() != nullptr && spool && spool->begun()) {
               // Only the finished text goes out, so a failure on the way still answers its
               // error.
               if (Error err = spool->Finish(*res.value())) {
                 out =
                     ErrorReply(accept, xerror::InternalServerErr.Error().WithCause(err.message()));
               } else {
                 out.status = 200;
                 out.SetHeader("Content-Type", "application/json");
                 MarkGzipForm(&out, spool->gzipped());
                 out.file = std::make_shared<FileBody>(spool->Release(), 0, spool->file_size());
                 out.file->Hold(spool->TakeShare());
               }
             } else if (res.ok() && res.value() != nullptr) {
               contract::Encoded enc = contract::EncodeReplyConsuming(accept, res.value().get());
               out.status = 200;
               out.SetHeader("Content-Type", std::move(enc.content_type));
               out.body = std::move(enc.body);
             } else if (res.ok()) {
               out = ErrorReply(accept, Error::Plain("the operation returned no reply"));
             } else {
               out = ErrorReply(accept, res.error());
             }
             for (auto& [name, value] : *reply_headers) out.SetHeader(name, value);
             GzipReply(req, &out);
             reply(std::move(out));
           });
}

}  // namespace lr::http
