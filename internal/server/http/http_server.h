// The HTTP server: one TCP listener, the cross-origin filter, the route table and the middleware
// chain around every API operation. Each accepted connection is given to one serving thread,
// which reads its requests, runs them and writes their replies: a request never waits for
// another thread to pick it up. The listener's own thread accepts and keeps the time limits.
//
//   auto server = lr::http::NewHTTPServer(std::move(deps));
//   if (!server.ok()) return server.error();
//   if (lr::Error e = (*server)->Start()) return e;   // "[HTTP] server listening on: ..."
//   ... wait for a stop signal ...
//   lr::Error e = (*server)->Stop();   // waits at most 10 s for requests in flight
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/result.h"
#include "internal/server/contract/operation.h"
#include "internal/server/http/connection/body_budget.h"
#include "internal/server/middleware/token_check.h"
#include "internal/server/transport/http_types.h"
#include "internal/util/log/app_log.h"

namespace lr::http {

class DecodeThreads;

// The server.http section of the configuration.
struct HttpSettings {
  std::string addr;             // "host:port", ":port"; empty: any free port
  int64_t timeout_seconds = 0;  // 0: 10 s, negative: none (used only when addr is set)
};

struct HttpServerDeps {
  std::optional<HttpSettings> http;             // absent: "http server config is nil"
  std::string static_dir;                       // server.static; empty: no folder route
  std::vector<contract::Operation> operations;  // in registration order
  std::vector<PlainEndpoint> plain;             // replaces the 501 stand-in of the same path
  middleware::TokenExistFunc token_exist;       // the token table lookup
  std::string jwt_key;                          // the token-signing key
  std::shared_ptr<applog::Logger> log;          // null: the process-wide application log
  std::function<bool()> maintenance;            // true while the platform says enable 2
  std::size_t io_threads = 0;                   // the listener's threads; 0: one
  std::size_t worker_threads = 0;               // serving threads; 0: twice the processors
  std::uint64_t max_body_bytes = 32u << 20;     // larger bodies are refused with 413
  std::uint64_t body_budget = 0;  // the memory bodies read whole share; 0: MachineBodyBudget()
  // A reply its client takes nothing of for this long is dropped (see ReplyWatch).
  std::chrono::steady_clock::duration stall_limit = std::chrono::seconds(60);
  BodyBudget* reply_spool_budget = nullptr;  // the reply files' disk; null: the process's
  DecodeThreads* decode_threads = nullptr;   // where long bodies decode; null: the server's own
  std::chrono::steady_clock::duration stop_timeout = std::chrono::seconds(10);
};

class HttpServer {
 public:
  class Impl;
  explicit HttpServer(std::unique_ptr<Impl> impl);
  ~HttpServer();  // stops the server if it still runs
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Opens the listening socket and serves; the failure to listen is returned.
  Error Start();
  // Stops accepting, waits for the requests in flight and ends the network threads; a failure
  // when requests still ran after the stop time-out.
  Error Stop();
  // The last stop overran: requests still run on the serving threads and use the server's state
  // and everything their handlers reach, so the process must end without tearing any of it down
  // (no destructors, no clean-up).
  bool overran() const;

  // The bound address and port, known once Start succeeded.
  std::string address() const;
  uint16_t port() const;
  // The deadline every request's context gets; empty for none.
  std::optional<std::chrono::steady_clock::duration> request_timeout() const;

 private:
  std::unique_ptr<Impl> impl_;
  Impl* view_;  // stays valid when a stop overran and impl_ let go of the state
};

// Builds the server: listener settings, the chain (recovery, validation, tracing, trace header,
// access log, maintenance rule, token check unless the operation is open) and the routes.
Result<std::unique_ptr<HttpServer>> NewHTTPServer(HttpServerDeps deps);

}  // namespace lr::http
