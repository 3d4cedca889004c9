#include "internal/server/http/http_server.h"

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

#include <restinio/all.hpp>

#include "common/log/log.h"
#include "internal/server/http/connection/accept_retry.h"
#include "internal/server/http/connection/body_policy.h"
#include "internal/server/http/connection/client_socket.h"
#include "internal/server/http/connection/heap_release.h"
#include "internal/server/http/connection/listen_address.h"
#include "internal/server/http/connection/server_traits.h"
#include "internal/server/http/connection/socket_spread.h"
#include "internal/server/http/io_serving_thread.h"
#include "internal/server/http/reply/error_writer.h"
#include "internal/server/http/reply/reply_gate.h"
#include "internal/server/http/reply/reply_gzip.h"
#include "internal/server/http/reply/reply_spool.h"
#include "internal/server/http/reply/reply_watch.h"
#include "internal/server/http/reply/status_text.h"
#include "internal/server/http/routes/router.h"
#include "internal/server/http/routes/url_path.h"
#include "internal/server/middleware/access_log.h"
#include "internal/server/middleware/maintenance.h"
#include "internal/server/middleware/open_operations.h"
#include "internal/server/middleware/recovery.h"
#include "internal/server/middleware/trace_header.h"
#include "internal/server/middleware/tracing.h"
#include "internal/server/middleware/validator.h"
#include "internal/server/transport/operator_reply.h"

namespace lr::http {

namespace {

using RestinioServer = restinio::http_server_t<ServerTraits>;

// Connection time limits of the transport; the request deadline lives in the context instead.
// A reply sent from a file has no limit of its own but the watch over its progress (see
// ReplyWatch): a slow client that keeps reading gets all of it.
constexpr auto kReadLimit = std::chrono::seconds(60);
constexpr auto kWriteLimit = std::chrono::minutes(5);
constexpr auto kHandleLimit = std::chrono::hours(24);
constexpr auto kFileWriteLimit = kHandleLimit;

// A file body up to this size is read and leaves with the head in one write: written after the
// head on its own, its last part would wait for the client's delayed acknowledgement (about
// 40 ms) on a kept-alive connection. The file path reads through a buffer of this size anyway
// (the library's chunk for sockets of our own type), so this costs no more memory.
constexpr uint64_t kOneWriteFileBody = restinio::sendfile_default_chunk_size;

// Replies that may hold a whole table built at once (see ReplyGate).
constexpr size_t kUnboundedWidth = 2;

// The context of the serving thread running now; null on other threads.
thread_local asio::io_context* serving_io = nullptr;

// What the writing of a reply needs to know of its request.
struct ReplyTerms {
  bool head = false;   // a HEAD request: the headers of the answer and no body
  bool close = false;  // the connection cannot carry another request after this one
  bool large = false;  // the body was large: the free heap goes back to the system afterwards
};

ReplyTerms TermsOf(const HttpRequest& hr) {
  ReplyTerms t;
  t.head = hr.method == "HEAD";
  // The rest of a refused body was never read: the connection cannot carry another request.
  t.close = hr.body_state == BodyState::kTooLarge || hr.body_state == BodyState::kUnstored;
  t.large = hr.body.size() >= kLargeBlock;
  return t;
}

// The 503 of a request the server cannot take now, marked as its route's replies are.
HttpReply BusyAnswer(bool allow_origin, const HttpRequest& hr) {
  HttpReply reply = BusyReply(hr.Header("accept"));
  GzipReply(hr, &reply);
  if (IsOperatorPath(hr.path)) MarkOperatorReply(&reply);
  if (allow_origin) reply.SetHeader("Access-Control-Allow-Origin", "*");
  return reply;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

class HttpServer::Impl {
 public:
  Impl(HttpServerDeps deps, std::unique_ptr<Router> router,
       std::optional<std::chrono::steady_clock::duration> timeout, std::string listen,
       BodyPolicy body_policy)
      : deps_(std::move(deps)),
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

restinio::request_handling_status_t HttpServer::Impl::Handle(
    const restinio::request_handle_t& req) {
  in_flight_.fetch_add(1);
  try {
    HttpRequest hr;
    const auto& h = req->header();
    hr.method = h.method().c_str();
    hr.target = std::string(h.request_target());
    SplitTarget split = SplitRequestTarget(hr.target);
    std::optional<std::string> path = PercentDecode(split.raw_path);
    hr.raw_query = std::move(split.raw_query);
    h.for_each_field([&](const restinio::http_header_field_t& f) {
      hr.headers.emplace(Lower(f.name()), std::string(f.value()));
    });
    hr.body = req->body();
    hr.remote_addr = EndpointText(req->remote_endpoint());
    if (hr.HasHeader(std::string(kSpoolHeader))) {
      if (auto outcome = TakeSpoolOutcome(SpoolKey(req->remote_endpoint(), bound_))) {
        hr.body_state = outcome->state;
        hr.body_file = std::move(outcome->body);
        hr.body = hr.body_file ? hr.body_file->view() : std::string_view();
      }
    }
    if (!path) {
      HttpReply bad = PlainTextReply(400, "400 Bad Request");
      if (IsOperatorPath(hr.target)) MarkOperatorReply(&bad);
      Answer(req, TermsOf(hr), std::move(bad));
      return restinio::request_accepted();
    }
    hr.path = std::move(*path);
    // Served right here, on the connection's own thread, whatever the route: waiting for a disk
    // or a database holds only the connections of this thread.
    RouteMatch match = router_->Route(hr);
    if (router_->WaitsTurn(match, hr)) {
      // Its reply would go to a file that the disk budget has no room for: refused at once
      // rather than kept waiting for a turn that would fail.
      if (contract::RepliesJson(hr.Header("accept")) && !SpoolBudgetHasRoom(SpoolBudget())) {
        Answer(req, TermsOf(hr), BusyAnswer(match.allow_origin, hr));
        return restinio::request_accepted();
      }
      WaitTurn(req, std::move(hr), std::move(match));
      return restinio::request_accepted();
    }
    if (match.kind == RouteMatch::Kind::kApi) {
      ServeApi(req, std::move(hr), std::move(match));
      return restinio::request_accepted();
    }
    Answer(req, TermsOf(hr), Serve(match, hr));
  } catch (...) {
    // Nothing was written for this request; answer it bare and keep serving.
    Answer(req, ReplyTerms(), PlainTextReply(500, "500 Internal Server Error"));
  }
  return restinio::request_accepted();
}

// The connection takes the next pipelined request out of its buffer as soon as a reply handed
// over inside the request handler has started to go out, although its single reply place is
// then still taken by that request, and drops the connection for it. Handed over from a task of
// the connection's own thread instead, each reply goes out before the next request is read.
void HttpServer::Impl::Answer(const restinio::request_handle_t& req, const ReplyTerms& terms,
                              HttpReply reply) {
  OnServingThread(serving_io, [this, handle = req, terms, reply = std::move(reply)]() mutable {
    Deliver(std::move(handle), terms, std::move(reply));
  });
}

template <class Task>
void HttpServer::Impl::OnServingThread(asio::io_context* io, Task task) {
  if (io == nullptr) return task();
  try {
    asio::post(*io, std::move(task));
  } catch (...) {
    RequestDone();
  }
}

void HttpServer::Impl::Deliver(restinio::request_handle_t req, const ReplyTerms& terms,
                               HttpReply reply) {
  try {
    Finish(req, terms, std::move(reply));
  } catch (...) {
    RequestDone();  // nothing went out; the connection ends with its time limits
  }
  if (!terms.large) return;
  // The request holds its body until here.
  req.reset();
  ReleaseFreeHeap();
}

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
  asio::io_context* io = serving_io;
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

void HttpServer::Impl::WaitTurn(const restinio::request_handle_t& req, HttpRequest hr,
                                RouteMatch match) {
  // Resumed on this thread, since the connection belongs to it; posted, so that a place
  // handed over by a Leave on this same thread does not nest one request in another.
  asio::io_context* io = serving_io;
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

void HttpServer::Impl::Drop(restinio::request_handle_t req, asio::io_context* io) {
  OnServingThread(io, [this, req = std::move(req)]() mutable {
    req.reset();
    RequestDone();
  });
}

void HttpServer::Impl::Finish(const restinio::request_handle_t& req, const ReplyTerms& terms,
                              HttpReply reply) {
  // Known before the answer takes the connection from the request.
  WeakConnection conn = ConnectionOf(req);
  auto resp = req->create_response<restinio::user_controlled_output_t>(restinio::http_status_line_t{
      restinio::http_status_code_t{static_cast<uint16_t>(reply.status)},
      std::string(StatusText(reply.status))});
  resp.append_header_date_field();
  for (auto& [name, value] : reply.headers) resp.append_header(name, std::move(value));
  if (stopping_.load() || terms.close) resp.connection_close();
  if (reply.file && reply.file->size() <= kOneWriteFileBody && !terms.head && reply.status != 304) {
    reply.body = reply.file->ReadAll();
    reply.file.reset();
  }
  // The library writes a Content-Length in every answer: a 304's is the 200's, not its own 0.
  resp.set_content_length(
      static_cast<size_t>(reply.status == 304 ? reply.unmodified_size : reply.BodySize()));
  // A body that cannot leave in one write is watched until it is out.
  std::shared_ptr<ReplyWatch> watch;
  std::shared_ptr<void> file_held;
  // A HEAD answer has the headers of the GET answer and no body.
  if (!terms.head && reply.status != 304) {
    if (serving_io != nullptr && reply.BodySize() > kOneWriteFileBody) {
      watch = ReplyWatch::Start(*serving_io, std::move(conn), deps_.stall_limit);
    }
    if (reply.file) {
      file_held = reply.file->TakeHeld();
      uint64_t offset = reply.file->offset(), size = reply.file->size();
      restinio::file_descriptor_holder_t fd{reply.file->Release()};
      restinio::file_meta_t meta{offset + size, std::chrono::system_clock::now()};
      resp.set_body(restinio::sendfile(std::move(fd), meta)
                        .offset_and_size(offset, size)
                        .timelimit(kFileWriteLimit));
    } else if (reply.static_body.data() != nullptr) {
      resp.set_body(restinio::const_buffer(reply.static_body.data(), reply.static_body.size()));
    } else {
      resp.set_body(std::move(reply.body));
    }
  }
  resp.done([this, watch, file_held](const asio::error_code&) mutable {
    if (watch) watch->End();
    // The write is over: the file closes with it.
    file_held.reset();
    RequestDone();
  });
}

void HttpServer::Impl::RequestDone() {
  if (in_flight_.fetch_sub(1) == 1 && stopping_.load()) {
    std::lock_guard<std::mutex> lock(mu_);
    idle_.notify_all();
  }
}

void HttpServer::Impl::TearDown(bool join) {
  work_.clear();
  accept_io_->stop();
  for (auto& io : serve_io_) io->stop();
  for (auto& t : accept_threads_) t.join();
  accept_threads_.clear();
  if (!join) return;
  for (auto& t : serve_threads_) t.join();
  serve_threads_.clear();
  // Connections hold timers of the listener's context: they go first, the listener last.
  serving_threads_.clear();
  serve_io_.clear();
  server_.reset();
  accept_io_.reset();
}

Error HttpServer::Impl::Start() {
  if (running_) return Error::Plain("http server already started");
  Result<ListenAddress> where = ResolveListenAddress(listen_);
  if (!where.ok()) return where.error();

  KeepLargeBlocksOutOfTheHeap();
  size_t hw = std::max<size_t>(1, std::thread::hardware_concurrency());
  size_t accept_threads = deps_.io_threads ? deps_.io_threads : 1;
  // A request waiting for its count's commit holds no thread (see ServeApi); twice the
  // processors cover the waits that do hold one (a connection of the pool, a page read).
  size_t serving = deps_.worker_threads ? deps_.worker_threads : 2 * hw;

  accept_io_ = std::make_unique<asio::io_context>(static_cast<int>(accept_threads));
  work_.push_back(asio::make_work_guard(*accept_io_));
  std::vector<asio::io_context*> spread;
  for (size_t i = 0; i < serving; ++i) {
    // One thread per context: its locks are never contended.
    serve_io_.push_back(std::make_unique<asio::io_context>(1));
    work_.push_back(asio::make_work_guard(*serve_io_.back()));
    serving_threads_[serve_io_.back().get()] =
        std::make_shared<IoServingThread>(*serve_io_.back(), deps_.log);
    spread.push_back(serve_io_.back().get());
  }

  // One warning for each run of failed accepts (no descriptor free): the accepts go on.
  auto accept_retry = std::make_shared<AcceptRetry>([log = deps_.log](const std::string& err) {
    applog::Logger& out = log ? *log : applog::Global();
    out.Warn(Ctx::Background(), "msg", "[HTTP] accept failed, retrying", "err", err);
  });

  restinio::server_settings_t<ServerTraits> settings;
  settings.logger(std::move(accept_retry))
      .address(where->address)
      .port(where->port)
      .protocol(where->address.is_v6() ? asio::ip::tcp::v6() : asio::ip::tcp::v4())
      // One accepting socket per serving context: connections go to the threads in turn.
      .concurrent_accepts_count(serving)
      .read_next_http_message_timelimit(kReadLimit)
      .write_http_response_timelimit(kWriteLimit)
      .handle_request_timeout(kHandleLimit)
      .incoming_http_msg_limits(restinio::incoming_http_msg_limits_t{}
                                    .max_url_size(64 * 1024)
                                    .max_field_count(256)
                                    .max_field_value_size(64 * 1024)
                                    .max_body_size(deps_.max_body_bytes))
      .acceptor_post_bind_hook([this](asio::ip::tcp::acceptor& a) { bound_ = a.local_endpoint(); })
      .request_handler([this](restinio::request_handle_t req) { return Handle(req); });
  {
    // Bodies without a rule of their route share the process's memory budget.
    const FilterTerms terms{body_policy_, MemoryBodies{&BodyBudget::Process(), kMemoryBodyThreshold,
                                                       deps_.max_body_bytes}};
    SocketSpread spreading(spread, &terms);
    server_ = std::make_unique<RestinioServer>(restinio::external_io_context(*accept_io_),
                                               std::move(settings));
  }
  for (size_t i = 0; i < accept_threads; ++i) {
    accept_threads_.emplace_back([this] { accept_io_->run(); });
  }
  for (auto& io : serve_io_) {
    serve_threads_.emplace_back([ctx = io.get()] {
      serving_io = ctx;
      ctx->run();
    });
  }

  std::promise<std::string> opened;
  server_->open_async([&opened] { opened.set_value(std::string()); },
                      [&opened](std::exception_ptr ep) {
                        try {
                          std::rethrow_exception(ep);
                        } catch (const std::exception& e) {
                          opened.set_value(e.what());
                        } catch (...) {
                          opened.set_value("unknown failure");
                        }
                      });
  std::string failure = opened.get_future().get();
  if (!failure.empty()) {
    TearDown(true);
    work_.clear();
    return Error::Plain("listen tcp " + listen_ + ": " + failure);
  }
  running_ = true;
  Log().Info(Ctx::Background(), "msg", "[HTTP] server listening on: " + EndpointText(bound_));
  return Error();
}

Error HttpServer::Impl::Stop() {
  if (!running_) return Error();
  running_ = false;
  Log().Info(Ctx::Background(), "msg", "[HTTP] server stopping");
  stopping_ = true;
  auto deadline = std::chrono::steady_clock::now() + deps_.stop_timeout;

  // The listener is closed while no listener thread runs: RESTinio re-arms its accepts on
  // whichever thread completes one, so a close beside them would race with a re-arm. Whatever
  // was queued meanwhile stays queued and runs once the threads are back.
  accept_io_->stop();
  for (auto& t : accept_threads_) t.join();
  const size_t accept_threads = accept_threads_.size();
  accept_threads_.clear();
  try {
    server_->close_sync();
  } catch (const std::exception& e) {
    Log().Warn(Ctx::Background(), "msg", "[HTTP] server close", "err", e.what());
  }
  accept_io_->restart();
  for (size_t i = 0; i < accept_threads; ++i) {
    accept_threads_.emplace_back([this] { accept_io_->run(); });
  }

  bool in_time;
  {
    std::unique_lock<std::mutex> lock(mu_);
    in_time = idle_.wait_until(lock, deadline, [this] { return in_flight_.load() == 0; });
  }
  if (!in_time) {
    // The serving threads still run requests: they and the server's state are left to the end
    // of the process, which follows this failure.
    overrun_ = true;
    TearDown(false);
    return Error::Plain("http server stop: context deadline exceeded");
  }
  TearDown(true);
  return Error();
}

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
  std::string listen = deps.http->addr.empty() ? ":0" : deps.http->addr;
  std::optional<std::chrono::steady_clock::duration> timeout;
  if (deps.http->addr.empty()) {
    timeout = std::chrono::seconds(1);
  } else if (deps.http->timeout_seconds == 0) {
    timeout = std::chrono::seconds(10);
  } else if (deps.http->timeout_seconds > 0) {
    timeout = std::chrono::seconds(deps.http->timeout_seconds);
  }

  using namespace lr::middleware;
  BodyPolicy body_policy = StreamedBodyPolicy(deps.plain);

  RouterConfig rc;
  rc.static_dir = deps.static_dir;
  rc.plain = std::move(deps.plain);
  rc.operations = std::move(deps.operations);
  rc.request_timeout = timeout;
  rc.spool_budget = deps.reply_spool_budget;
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
  if (!router.ok()) return router.error();
  auto impl =
      std::make_unique<HttpServer::Impl>(std::move(deps), std::move(router).value(), timeout,
                                         std::move(listen), std::move(body_policy));
  return std::make_unique<HttpServer>(std::move(impl));
}

}  // namespace lr::http
