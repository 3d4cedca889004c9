// The requests whose reply may hold a whole table wait for a place of the gate (see ReplyGate).

#include <chrono>
#include <memory>
#include <utility>

#include "internal/server/http/connection/client_socket.h"
#include "internal/server/http/connection/heap_release.h"
#include "internal/server/http/reply/error_writer.h"
#include "internal/server/http/reply/reply_gzip.h"
#include "internal/server/http/server_impl.h"
#include "internal/server/transport/operator_reply.h"

namespace lr::http {

// The 503 of a request the server cannot take now, marked as its route's replies are.
HttpReply BusyAnswer(bool allow_origin, const HttpRequest& hr) {
  HttpReply reply = BusyReply(hr.Header("accept"));
  GzipReply(hr, &reply);
  if (IsOperatorPath(hr.path)) MarkOperatorReply(&reply);
  if (allow_origin) reply.SetHeader("Access-Control-Allow-Origin", "*");
  return reply;
}

void HttpServer::Impl::WaitTurn(const restinio::request_handle_t& req, HttpRequest hr,
                                RouteMatch match) {
  // Resumed on this thread, since the connection belongs to it; posted, so that a place
  // handed over by a Leave on this same thread does not nest one request in another.
  asio::io_context* io = ServingContextOf(req);
  const int client = ClientSocket(req);
  auto held = std::make_shared<const HttpRequest>(std::move(hr));
  // Runs on this thread only: set before the turn can start, cancelled by the start.
  std::shared_ptr<asio::steady_timer> expiry;
  if (io != nullptr && match.deadline) expiry = std::make_shared<asio::steady_timer>(*io);
  const bool allow_origin = match.allow_origin;
  ReplyGate::Turn turn;
  turn.start = [this, req, held, match, io, client, expiry]() {
    if (io == nullptr) return ServeUnbounded(req, held, match, client, io);
    asio::post(*io, [this, req, held, match, io, client, expiry] {
      if (expiry) expiry->cancel();
      ServeUnbounded(req, held, match, client, io);
    });
  };
  // A client that hung up while its request waited gets nothing: the work is not done.
  turn.gone = [client] { return ClientGone(client); };
  turn.drop = [this, req, io] { Drop(req, io); };
  const uint64_t ticket = unbounded_.Run(std::move(turn));
  if (ticket == 0 || !expiry) return;
  expiry->expires_at(*match.deadline);
  expiry->async_wait([this, req, held, allow_origin, ticket](const asio::error_code& ec) {
    if (ec || !unbounded_.Withdraw(ticket)) return;
    Deliver(req, TermsOf(*held), BusyAnswer(allow_origin, *held));
  });
}

void HttpServer::Impl::ServeUnbounded(const restinio::request_handle_t& req,
                                      std::shared_ptr<const HttpRequest> hr,
                                      const RouteMatch& match, int client, asio::io_context* io) {
  if (match.deadline && std::chrono::steady_clock::now() >= *match.deadline) {
    // Its time ran out in line: the work would fail on its deadline.
    unbounded_.Leave();
    const ReplyTerms terms = TermsOf(*hr);
    HttpReply busy = BusyAnswer(match.allow_origin, *hr);
    hr.reset();
    try {
      Finish(req, terms, std::move(busy));
    } catch (...) {
      RequestDone();
    }
    return;
  }
  const HttpRequest& request = *hr;
  router_->Serve(
      match, request, ServingThreadOf(io),
      [this, req, hr = std::move(hr), client, io, match](Result<HttpReply> made) mutable {
        HttpReply reply =
            made.ok() ? std::move(made).value() : PlainTextReply(500, "500 Internal Server Error");
        const ReplyTerms terms = TermsOf(*hr);
        // Its time, much of it spent in line, ran out while it was built: the server is busy,
        // not broken.
        if (reply.status == 500 && match.deadline &&
            std::chrono::steady_clock::now() >= *match.deadline) {
          reply = BusyAnswer(match.allow_origin, *hr);
        }
        hr.reset();
        OnServingThread(io, [this, req, terms, client, io, reply = std::move(reply)]() mutable {
          unbounded_.Leave();
          // Its rows and messages are gone; only the text stays until it is written.
          ReleaseFreeHeap();
          // Nothing written would reach a client that hung up meanwhile.
          if (ClientGone(client)) {
            reply = HttpReply();
            return Drop(req, io);
          }
          try {
            Finish(req, terms, std::move(reply));
          } catch (...) {
            RequestDone();
          }
        });
      });
}

}  // namespace lr::http
