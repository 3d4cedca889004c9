// The server's life: its threads and contexts, the listener, and the stop that waits for the
// requests in flight.

#include <algorithm>
#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "internal/server/http/connection/accept_retry.h"
#include "internal/server/http/connection/heap_release.h"
#include "internal/server/http/connection/listen_address.h"
#include "internal/server/http/io_serving_thread.h"
#include "internal/server/http/routes/url_path.h"
#include "internal/server/http/server_impl.h"

namespace lr::http {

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
  connections_->Unserve();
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
  CarryState(*accept_io_, *connections_);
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
  settings.logger(std::move(accept_retry), &connections_->refusals())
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
  // Bodies without a rule of their route share the server's memory budget.
  connections_->Serve(
      std::move(spread),
      FilterTerms{body_policy_, MemoryBodies{&connections_->body_budget(), kMemoryBodyThreshold,
                                             deps_.max_body_bytes}});
  server_ = std::make_unique<RestinioServer>(restinio::external_io_context(*accept_io_),
                                             std::move(settings));
  for (size_t i = 0; i < accept_threads; ++i) {
    accept_threads_.emplace_back([this] { accept_io_->run(); });
  }
  for (auto& io : serve_io_) {
    serve_threads_.emplace_back([ctx = io.get()] { ctx->run(); });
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

}  // namespace lr::http
