// The real HTTP server for the benchmarks: NewHTTPServer with one API operation, so that wrk
// can measure the fallback 404 and a validation failure through the whole pipeline.
//
//   lr_bench_http <port> [threads]
#include <signal.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "bench_api.pb.h"
#include "internal/server/http/http_server.h"
#include "internal/util/log/app_log.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: lr_bench_http <port> [threads]\n";
    return 2;
  }
  size_t threads = argc > 2 ? static_cast<size_t>(std::atoi(argv[2])) : 2;

  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  // The mask is set before NewHTTPServer and Start because new threads inherit it. Without that,
  // SIGINT or SIGTERM could reach a thread that has it unblocked, and its default action would end
  // the process before Stop runs.
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  lr::http::HttpServerDeps deps;
  deps.http = lr::http::HttpSettings{std::string("127.0.0.1:") + argv[1], 0};
  deps.worker_threads = threads;  // the threads that serve connections, as the baseline's
  // The sink drops each line it gets, so writing log output costs nothing in the measured figures.
  deps.log =
      std::make_shared<lr::applog::Logger>(lr::applog::Level::kError, [](std::string_view) {});
  deps.token_exist = [](std::string_view) { return false; };
  deps.jwt_key = "bench-key";
  // The handler only copies the name from the request into the reply, so nearly all the time
  // measured is the pipeline's own. The cast holds because the default instance given above is
  // also a BenchReq.
  deps.operations.push_back(
      {"POST", "/v1/bench/add", "/api.lumenreel.bench.Bench/Add",
       &lr::bench::BenchReq::default_instance(),
       lr::contract::AnsweringAtOnce([](const lr::Ctx&, const lr::contract::Message& m)
                                         -> lr::Result<lr::contract::MessagePtr> {
         auto res = std::make_unique<lr::bench::BenchRes>();
         res->set_name(static_cast<const lr::bench::BenchReq&>(m).name());
         return lr::contract::MessagePtr(std::move(res));
       })});
  auto server = lr::http::NewHTTPServer(std::move(deps));
  if (!server.ok()) {
    std::cerr << "lr_bench_http: " << server.error().message() << "\n";
    return 1;
  }
  if (lr::Error e = (*server)->Start()) {
    std::cerr << "lr_bench_http: " << e.message() << "\n";
    return 1;
  }
  int sig = 0;
  // A signal that arrived during startup has stayed pending, and sigwait takes it here at once.
  sigwait(&stop_signals, &sig);
  if (lr::Error e = (*server)->Stop()) {
    std::cerr << "lr_bench_http: " << e.message() << "\n";
    return 2;
  }
  return 0;
}
