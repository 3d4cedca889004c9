#include "internal/server/http/api_route.h"

#include <memory>
#include <utility>

#include "internal/server/http/decode_threads.h"
#include "internal/server/http/error_writer.h"
#include "internal/server/http/reply_gzip.h"
#include "internal/server/http/reply_spool.h"
#include "internal/server/http/request_fiber.h"
#include "internal/server/middleware/open_operations.h"
#include "internal/server/transport/operator_reply.h"
#include "internal/xerror/xerror.h"

namespace lr::http {

namespace {

// The request message from the query string (GET) or the body; a long body is decoded on a
// decoding thread while the request waits through its transport's waiter.
Error Decode(const contract::Operation& op, const HttpRequest& req, const Transport* transport,
             contract::Message* msg) {
  if (op.verb == "GET") return contract::DecodeQuery(req.raw_query, msg);
  const std::string content_type = req.Header("content-type");
  if (req.body.size() < kDecodeAsideBytes || transport == nullptr || !transport->waiter) {
    return contract::DecodeBody(content_type, req.body, msg);
  }
  Error err;
  transport->waiter->Wait([&](Waiter::Wake wake) {
    RunOnDecodeThread([&, wake = std::move(wake)] {
      err = contract::DecodeBody(content_type, req.body, msg);
      wake();  // the waiting side's locals may be gone from here on
    });
  });
  return err;
}

}  // namespace

ApiRoute::ApiRoute(contract::Operation op, const std::vector<middleware::Middleware>& chain)
    : op_(std::move(op)),
      handler_(middleware::Chain(chain, op_.handler)),
      operator_route_(middleware::IsOperatorOperation(op_.name)) {}

bool ApiRoute::DecodesAside(const HttpRequest& req) const {
  return op_.verb != "GET" && req.body.size() >= kDecodeAsideBytes;
}

bool ApiRoute::Unbounded(const HttpRequest& req) const {
  if (!op_.unbounded) return false;
  contract::MessagePtr msg(op_.request_prototype->New());
  Error err = op_.verb == "GET"
                  ? contract::DecodeQuery(req.raw_query, msg.get())
                  : contract::DecodeBody(req.Header("content-type"), req.body, msg.get());
  return !err && op_.unbounded(*msg);
}

HttpReply ApiRoute::Serve(const Ctx& base, const HttpRequest& req) const {
  HttpReply reply = Answer(base, req);
  if (operator_route_) MarkOperatorReply(&reply);
  return reply;
}

HttpReply ApiRoute::Answer(const Ctx& base, const HttpRequest& req) const {
  auto transport = std::make_shared<Transport>();
  transport->kind = "http";
  transport->method = req.method;
  transport->url = req.target;
  transport->path = req.path;
  transport->path_template = op_.path;
  transport->remote_addr = req.remote_addr;
  transport->headers = req.headers;
  transport->reply_headers = std::make_shared<std::vector<std::pair<std::string, std::string>>>();
  transport->waiter = RequestWaiter();
  auto reply_headers = transport->reply_headers;
  Ctx ctx = base.WithTransport(transport).WithOperation(op_.name);

  std::string accept = req.Header("accept");
  contract::MessagePtr msg(op_.request_prototype->New());
  Error decode_err = Decode(op_, req, transport.get(), msg.get());
  if (decode_err) return ErrorReply(accept, decode_err);

  // A reply that may hold a whole table is written to a file as it is made, when it is JSON;
  // without a file it is built whole, as any other.
  std::shared_ptr<ReplySpool> spool;
  if (op_.unbounded && contract::RepliesJson(accept) && op_.unbounded(*msg)) {
    auto made = ReplySpool::Create(AcceptsGzip(req));
    if (made.ok()) {
      spool = std::move(made).value();
      transport->reply_stream = spool;
    }
  }

  Result<contract::MessagePtr> res = handler_(ctx, *msg);
  HttpReply reply;
  if (res.ok() && res.value() != nullptr && spool && spool->begun()) {
    // Only the finished text goes out, so a failure on the way still answers its error.
    if (Error err = spool->Finish(*res.value())) {
      reply = ErrorReply(accept, xerror::InternalServerErr.Error().WithCause(err.message()));
    } else {
      reply.status = 200;
      reply.SetHeader("Content-Type", "application/json");
      MarkGzipForm(&reply, spool->gzipped());
      reply.file = std::make_shared<FileBody>(spool->Release(), 0, spool->file_size());
    }
  } else if (res.ok() && res.value() != nullptr) {
    contract::Encoded enc = contract::EncodeReplyConsuming(accept, res.value().get());
    reply.status = 200;
    reply.SetHeader("Content-Type", std::move(enc.content_type));
    reply.body = std::move(enc.body);
  } else if (res.ok()) {
    reply = ErrorReply(accept, Error::Plain("the operation returned no reply"));
  } else {
    reply = ErrorReply(accept, res.error());
  }
  for (auto& [name, value] : *reply_headers) reply.SetHeader(name, value);
  GzipReply(req, &reply);
  return reply;
}

}  // namespace lr::http
