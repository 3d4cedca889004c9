// The server's state and the jobs of serving, shared by the files that hold them: taking
// requests in (request_intake.cpp), serving them (request_serving.cpp), the turns of replies
// that hold a whole table (whole_table_turns.cpp), writing replies (reply_writing.cpp) and the
// server's life (server_life.cpp).
//
// Included only by the server's implementation files: it pulls in the networking headers.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <restinio/all.hpp>

#include "internal/server/http/connection/body_policy.h"
#include "internal/server/http/connection/connection_state.h"
#include "internal/server/http/connection/server_traits.h"
#include "internal/server/http/http_server.h"
#include "internal/server/http/reply/reply_gate.h"
#include "internal/server/http/reply/reply_spool.h"
#include "internal/server/http/routes/router.h"

namespace lr::http {

using RestinioServer = restinio::http_server_t<ServerTraits>;

// Connection time limits of the transport; the request deadline lives in the context instead.
// A reply sent from a file has no limit of its own but the watch over its progress (see
// ReplyWatch): a slow client that keeps reading gets all of it.
inline constexpr auto kReadLimit = std::chrono::seconds(60);
inline constexpr auto kWriteLimit = std::chrono::minutes(5);
inline constexpr auto kHandleLimit = std::chrono::hours(24);
inline constexpr auto kFileWriteLimit = kHandleLimit;

// Replies that may hold a whole table built at once (see ReplyGate).
inline constexpr size_t kUnboundedWidth = 2;

// What the writing of a reply needs to know of its request.
struct ReplyTerms {
  bool head = false;   // a HEAD request: the headers of the answer and no body
  bool close = false;  // the connection cannot carry another request after this one
  bool large = false;  // the body was large: the free heap goes back to the system afterwards
};

ReplyTerms TermsOf(const HttpRequest& hr);

// The 503 of a request the server cannot take now, marked as its route's replies are.
HttpReply BusyAnswer(bool allow_origin, const HttpRequest& hr);

class HttpServer::Impl {
 public:
  Impl(HttpServerDeps deps, std::unique_ptr<ConnectionState> connections,
       std::unique_ptr<Router> router, std::optional<std::chrono::steady_clock::duration> timeout,
       std::string listen, BodyPolicy body_policy)
      : deps_(std::move(deps)),
        connections_(std::move(connections)),
        router_(std::move(router)),
        timeout_(timeout),
        listen_(std::move(listen)),
        body_policy_(std::move(body_policy)) {}

  ~Impl() {
    if (running_) IgnoreError(Stop(), "a destructor has no one to tell");
  }

  Error Start();
  Error Stop();

  applog::Logger& Log() { return deps_.log ? *deps_.log : applog::Global(); }

  restinio::request_handling_status_t Handle(const restinio::request_handle_t& req);
  // Serves a request of any kind but API, which answers at once.
  HttpReply Serve(const RouteMatch& match, const HttpRequest& hr);
  // Serves an API request and answers it, perhaps later: an operation that waits for another
  // thread's work (its count's commit, the decoding of its long body) goes on from a task posted
  // back to this thread, which serves its other connections meanwhile.
  void ServeApi(const restinio::request_handle_t& req, HttpRequest hr, RouteMatch match);
  // Puts a request for a whole table in line for a place of the gate. One whose deadline passes
  // while it waits is taken out of the line and answered 503.
  void WaitTurn(const restinio::request_handle_t& req, HttpRequest hr, RouteMatch match);
  BodyBudget& SpoolBudget() {
    return deps_.reply_spool_budget ? *deps_.reply_spool_budget : ReplySpoolBudget();
  }
  // Serves a request that holds a place of the gate, gives the place back and answers.
  void ServeUnbounded(const restinio::request_handle_t& req, std::shared_ptr<const HttpRequest> hr,
                      const RouteMatch& match, int client, asio::io_context* io);
  // Where the continuations of a request served on io go on (null without io).
  std::shared_ptr<const ServingThread> ServingThreadOf(asio::io_context* io) const;
  // Runs task on the serving thread io from a task of its own, so that no request handler is on
  // the stack when it writes (here when io is null). A request whose task cannot be posted ends
  // without an answer.
  template <class Task>
  void OnServingThread(asio::io_context* io, Task task);
  // Ends a request whose client is gone without an answer; its connection goes with it, on its
  // own thread (io; null: here).
  void Drop(restinio::request_handle_t req, asio::io_context* io);
  // Hands the reply of a request served inside the connection's request handler to the
  // connection once that handler has returned (see Answer in the implementation).
  void Answer(const restinio::request_handle_t& req, const ReplyTerms& terms, HttpReply reply);
  // Writes the reply, from the connection's own thread.
  void Deliver(restinio::request_handle_t req, const ReplyTerms& terms, HttpReply reply);
  void Finish(const restinio::request_handle_t& req, const ReplyTerms& terms, HttpReply reply);
  void RequestDone();
  // Ends the threads and contexts; join=false leaves the serving threads running (an overrun).
  void TearDown(bool join);

  using WorkGuard = asio::executor_work_guard<asio::io_context::executor_type>;

  HttpServerDeps deps_;
  // What the connections share; outlives the routes, the listener and the connections.
  std::unique_ptr<ConnectionState> connections_;
  std::unique_ptr<Router> router_;
  std::optional<std::chrono::steady_clock::duration> timeout_;
  std::string listen_;
  BodyPolicy body_policy_;  // empty: no route streams its body

  // The listener's context (accepting, connection time limits) and one context per serving
  // thread, each running the connections handed to it from reading to the written reply.
  std::unique_ptr<asio::io_context> accept_io_;
  std::vector<std::unique_ptr<asio::io_context>> serve_io_;
  // One per serving context, made with it; read-only while serving.
  std::unordered_map<const asio::io_context*, std::shared_ptr<const ServingThread>>
      serving_threads_;
  std::vector<WorkGuard> work_;
  std::unique_ptr<RestinioServer> server_;
  std::vector<std::thread> accept_threads_;
  std::vector<std::thread> serve_threads_;
  asio::ip::tcp::endpoint bound_;
  bool running_ = false;
  bool overrun_ = false;  // requests still ran when the stop time-out passed

  ReplyGate unbounded_{kUnboundedWidth};

  std::atomic<bool> stopping_{false};
  // From arrival until the reply is written or dropped. Counted without a lock; the stop waits
  // on idle_, which a request ending during the stop signals.
  std::atomic<size_t> in_flight_{0};
  std::mutex mu_;
  std::condition_variable idle_;
};

template <class Task>
void HttpServer::Impl::OnServingThread(asio::io_context* io, Task task) {
  if (io == nullptr) return task();
  try {
    asio::post(*io, std::move(task));
  } catch (...) {
    RequestDone();
  }
}

}  // namespace lr::http
