// Serving a request: the plain routes answer at once, an API operation perhaps later from a task
// posted back to its serving thread.

#include <atomic>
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
    router_->Serve(match, hr, nullptr, [&](HttpReply r) { reply = std::move(r); });
  } catch (const std::exception& e) {
    Log().Error(Ctx::Background(), "msg", std::string("http handler failed: ") + e.what());
  } catch (...) {
  }
  return reply;
}

ApiRoute::Resumer HttpServer::Impl::ResumeOn(asio::io_context* io) {
  if (io == nullptr) return nullptr;
  return [this, io](std::function<void()> task) {
    asio::post(*io, [this, task = std::move(task)] {
      try {
        task();
      } catch (const std::exception& e) {
        Log().Error(Ctx::Background(), "msg", std::string("http handler failed: ") + e.what());
      } catch (...) {
      }
    });
  };
}

void HttpServer::Impl::ServeApi(const restinio::request_handle_t& req, HttpRequest hr,
                                RouteMatch match) {
  asio::io_context* io = ServingContextOf(req);
  const ReplyTerms terms = TermsOf(hr);
  // Held until the reply is made: the operation may go on after this call.
  auto held = std::make_shared<const HttpRequest>(std::move(hr));
  // An answer made inside this call waits for the handler's return (see Answer); one made later,
  // from a task of this thread, goes out at once.
  auto inside = std::make_shared<std::atomic<bool>>(true);
  router_->Serve(
      match, *held, ResumeOn(io), [this, req, held, terms, io, inside](HttpReply reply) mutable {
        held.reset();
        if (inside->load() || (io != nullptr && !RunsOn(io))) {
          if (io == nullptr) return Deliver(std::move(req), terms, std::move(reply));
          try {
            asio::post(*io,
                       [this, req = std::move(req), terms, reply = std::move(reply)]() mutable {
                         Deliver(std::move(req), terms, std::move(reply));
                       });
          } catch (...) {
            RequestDone();
          }
          return;
        }
        Deliver(std::move(req), terms, std::move(reply));
      });
  inside->store(false);
}

void HttpServer::Impl::Drop(restinio::request_handle_t req, asio::io_context* io) {
  auto end = [this, req = std::move(req)]() mutable {
    req.reset();
    RequestDone();
  };
  if (io == nullptr || RunsOn(io)) return end();
  try {
    asio::post(*io, std::move(end));
  } catch (...) {
    RequestDone();
  }
}

}  // namespace lr::http
