#include "internal/server/http/routes/api_route.h"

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

ApiRoute::Size ApiRoute::Weigh(const Ctx& ctx, const HttpRequest& req) const {
  if (!op_.unbounded) return Size::kBounded;
  contract::MessagePtr msg(op_.request_prototype->New());
  Error err = op_.verb == "GET"
                  ? contract::DecodeQuery(req.raw_query, msg.get())
                  : contract::DecodeBody(req.Header("content-type"), req.body, msg.get());
  if (err || !op_.unbounded(*msg)) return Size::kBounded;
  if (op_.small && op_.small(ctx.WithOperation(op_.name), *msg)) return Size::kSmall;
  return Size::kWhole;
}

HttpReply ApiRoute::Serve(const Ctx& ctx, const HttpRequest& req) const {
  Result<HttpReply> reply = Await<HttpReply>(
      [&](Then<HttpReply> answer) { Serve(ctx, req, nullptr, std::move(answer)); });
  // The route's own continuation turns every failure into its reply.
  return reply.ok() ? std::move(reply).value() : ErrorReply(req.Header("accept"), reply.error());
}

void ApiRoute::Serve(const Ctx& base, const HttpRequest& req,
                     std::shared_ptr<const ServingThread> serving_thread, Then<HttpReply> answer,
                     bool small) const {
  // Marked as the route's replies are; a failure in place of the reply (the operation's
  // continuation dropped unanswered) goes out as its error.
  Then<HttpReply> reply([answer = std::move(answer), accept = req.Header("accept"),
                         operator_route = operator_route_](Result<HttpReply> made) {
    HttpReply out = made.ok() ? std::move(made).value() : ErrorReply(accept, made.error());
    if (operator_route) MarkOperatorReply(&out);
    answer(std::move(out));
  });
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
    transport->serving_thread = std::move(serving_thread);
    Ctx ctx = base.WithTransport(transport).WithOperation(op_.name);
    std::shared_ptr<contract::Message> msg(op_.request_prototype->New());

    if (op_.verb == "GET") {
      if (Error err = contract::DecodeQuery(req.raw_query, msg.get())) return reply(err);
      return Run(ctx, transport.get(), req, std::move(msg), std::move(reply), small);
    }
    if (!transport->serving_thread || !DecodesAside(req)) {
      if (Error err = contract::DecodeBody(req.Header("content-type"), req.body, msg.get())) {
        return reply(err);
      }
      return Run(ctx, transport.get(), req, std::move(msg), std::move(reply), small);
    }
    // A long body is decoded on a decoding thread; the request goes on from its serving thread.
    // The decoding threads take copyable work; the reply still goes out once.
    auto held = std::make_shared<Then<HttpReply>>(std::move(reply));
    decode_threads_->Post([this, ctx, transport, &req, msg, held, small] {
      try {
        Then<void>(ctx, [this, ctx, transport, &req, msg, held, small](Error err) {
          if (err) return (*held)(err);
          Run(ctx, transport.get(), req, msg, std::move(*held), small);
        })(contract::DecodeBody(req.Header("content-type"), req.body, msg.get()));
      } catch (...) {
        // The request's last hold answers it.
      }
    });
  } catch (...) {
    reply(middleware::UnknownRequestError());
  }
}

void ApiRoute::Run(const Ctx& ctx, Transport* transport, const HttpRequest& req,
                   std::shared_ptr<contract::Message> msg, Then<HttpReply> reply,
                   bool small) const {
  // A reply that may hold a whole table is written to a file as it is made, when it is JSON;
  // without a file it is built whole, as any other. One counted small needs no file.
  std::shared_ptr<ReplySpool> spool;
  if (!small && op_.unbounded && contract::RepliesJson(req.Header("accept")) &&
      op_.unbounded(*msg)) {
    // Built whole instead, it would take the memory the file spares.
    if (!SpoolBudgetHasRoom(*spool_budget_)) {
      HttpReply busy = BusyReply(req.Header("accept"));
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
  // Made for the request: wherever the operation answers, the rest goes on on its serving thread.
  handler_(ctx, *request,
           contract::Done(ctx, [&req, msg = std::move(msg), spool = std::move(spool), reply_headers,
                                reply = std::move(reply)](Result<contract::MessagePtr> res) {
             const std::string accept = req.Header("accept");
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
           }));
}

}  // namespace lr::http
