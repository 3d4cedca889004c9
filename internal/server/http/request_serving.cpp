// Serving a request: the plain routes answer at once, an API operation perhaps later; its reply
// goes out from a task of its serving thread.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "internal/server/http/connection/client_socket.h"
#include "internal/server/http/reply/error_writer.h"
#include "internal/server/http/server_impl.h"

namespace lr::http {

HttpReply HttpServer::Impl::Serve(const RouteMatch& match, const HttpRequest& hr) {
  HttpReply reply = PlainTextReply(500, "500 Internal Server Error");
  try {
    router_->Serve(match, hr, nullptr, [&](Result<HttpReply> r) {
      if (r.ok()) reply = std::move(r).value();
    });
  } catch (const std::exception& e) {
    Log().Error(Ctx::Background(), "msg", std::string("http handler failed: ") + e.what());
  } catch (...) {
  }
  return reply;
}

std::shared_ptr<const ServingThread> HttpServer::Impl::ServingThreadOf(asio::io_context* io) const {
  if (io == nullptr) return nullptr;
  auto it = serving_threads_.find(io);
  return it == serving_threads_.end() ? nullptr : it->second;
}

// The reply goes out from a task of its own, whenever and wherever the operation answered.
void HttpServer::Impl::ServeApi(const restinio::request_handle_t& req, HttpRequest hr,
                                RouteMatch match) {
  asio::io_context* io = ServingContextOf(req);
  const ReplyTerms terms = TermsOf(hr);
  // Held until the reply is made: the operation may go on after this call.
  auto held = std::make_shared<const HttpRequest>(std::move(hr));
  router_->Serve(match, *held, ServingThreadOf(io),
                 [this, req, held, terms, io](Result<HttpReply> made) mutable {
                   HttpReply reply = made.ok() ? std::move(made).value()
                                               : PlainTextReply(500, "500 Internal Server Error");
                   held.reset();
                   OnServingThread(
                       io, [this, req = std::move(req), terms, reply = std::move(reply)]() mutable {
                         Deliver(std::move(req), terms, std::move(reply));
                       });
                 });
}

void HttpServer::Impl::Drop(restinio::request_handle_t req, asio::io_context* io) {
  OnServingThread(io, [this, req = std::move(req)]() mutable {
    req.reset();
    RequestDone();
  });
}

}  // namespace lr::http
