/*
 * Assembles the server from its dependencies and forwards the public calls to the implementation
 * object. NewHTTPServer settles the listen text and the request timeout, builds the router with
 * its middleware chain, and hands everything to Impl. After that, each HttpServer method works
 * through view_, a plain pointer to the same object that impl_ owns.
 */
#include "internal/server/http/http_server.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "common/log/log.h"
#include "internal/server/http/connection/body_policy.h"
#include "internal/server/http/connection/listen_address.h"
#include "internal/server/http/routes/router.h"
#include "internal/server/http/server_impl.h"
#include "internal/server/middleware/access_log.h"
#include "internal/server/middleware/maintenance.h"
#include "internal/server/middleware/open_operations.h"
#include "internal/server/middleware/recovery.h"
#include "internal/server/middleware/trace_header.h"
#include "internal/server/middleware/tracing.h"
#include "internal/server/middleware/validator.h"

namespace lr::http {

// view_ is taken from impl_, not from the parameter, which is already empty by then; impl_ must
// therefore be initialised first.
HttpServer::HttpServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)), view_(impl_.get()) {}
HttpServer::~HttpServer() = default;
Error HttpServer::Start() {
  return view_->Start();
}
Error HttpServer::Stop() {
  Error err = view_->Stop();
  // Requests still run on the workers and use the server's state and connections: leave all of
  // it to the end of the process, which follows this failure.
  if (view_->overrun_) (void)impl_.release();
  return err;
}
// Still valid after an overrun Stop: impl_ has given up ownership without destroying the object,
// and view_ keeps pointing to it.
bool HttpServer::overran() const {
  return view_->overrun_;
}
std::string HttpServer::address() const {
  return EndpointText(view_->bound_);
}
uint16_t HttpServer::port() const {
  return view_->bound_.port();
}
std::optional<std::chrono::steady_clock::duration> HttpServer::request_timeout() const {
  return view_->timeout_;
}

Result<std::unique_ptr<HttpServer>> NewHTTPServer(HttpServerDeps deps) {
  if (!deps.http) {
    lr::log::Warn(Ctx::Background(), "msg", "http server config is nil");
    return Error::Plain("http server config is nil");
  }
  // Without a configured address the port is 0, which lets the system pick a free one; port() and
  // address() read the endpoint from bound_.
  std::string listen = deps.http->addr.empty() ? ":0" : deps.http->addr;
  // Stays empty, meaning no timeout, when an address is set and timeout_seconds is negative. An
  // empty address gives 1 second whatever is configured, and zero with an address gives 10.
  std::optional<std::chrono::steady_clock::duration> timeout;
  if (deps.http->addr.empty()) {
    timeout = std::chrono::seconds(1);
  } else if (deps.http->timeout_seconds == 0) {
    timeout = std::chrono::seconds(10);
  } else if (deps.http->timeout_seconds > 0) {
    timeout = std::chrono::seconds(deps.http->timeout_seconds);
  }

  using namespace lr::middleware;
  // Held by pointer, so the decode threads whose address the router may receive below stay in
  // place when ownership moves to Impl.
  auto connections = std::make_unique<ConnectionState>(deps.body_budget != 0 ? deps.body_budget
                                                                             : MachineBodyBudget());
  // Must come before deps.plain is moved into the router's configuration, since the policy is
  // derived from those routes.
  BodyPolicy body_policy = StreamedBodyPolicy(deps.plain);

  RouterConfig rc;
  rc.static_dir = deps.static_dir;
  rc.plain = std::move(deps.plain);
  rc.operations = std::move(deps.operations);
  rc.request_timeout = timeout;
  rc.spool_budget = deps.reply_spool_budget;
  rc.decode_threads =
      deps.decode_threads != nullptr ? deps.decode_threads : &connections->decode_threads();
  rc.chain = {
      Recovery(deps.log),
      Validator(),
      Tracing(),
      TracerHeader(),
      AccessLog(deps.log),
      AppCanEnable(deps.maintenance),
      Selector(NewWhiteListMatcher(), {TokenValidate(deps.token_exist), JwtAuth(deps.jwt_key)}),
  };
  Result<std::unique_ptr<Router>> router = Router::Build(std::move(rc));
  // A router that cannot be built ends construction here with its own error, before any Impl
  // exists.
  if (!router.ok()) return router.error();
  // The plain routes and operations have already been moved out of deps, so Impl must not expect
  // to find them there.
  auto impl = std::make_unique<HttpServer::Impl>(std::move(deps), std::move(connections),
                                                 std::move(router).value(), timeout,
                                                 std::move(listen), std::move(body_policy));
  return std::make_unique<HttpServer>(std::move(impl));
}

}  // namespace lr::http
