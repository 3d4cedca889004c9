// The application object: the one HTTP server, run until a stop signal, then stopped within the
// stop time-out.
#pragma once

#include <signal.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "common/base/error.h"

namespace lr::cmd {

// What the run loop needs of a server.
class Server {
 public:
  virtual ~Server() = default;
  // Opens the listening socket and serves in the background.
  virtual Error Start() = 0;
  // Stops accepting and waits for requests in flight, failing when they outlast the limit.
  virtual Error Stop(std::chrono::seconds limit) = 0;
  // The last stop overran: requests still run and use what the process holds.
  virtual bool Overran() const = 0;
};

struct AppInfo {
  std::string id;    // the host name
  std::string name;  // empty: the build sets none
  std::string version;
};

class App final {
 public:
  // stop_timeout: how long a stop waits for the server.
  App(AppInfo info, std::unique_ptr<Server> server, std::chrono::seconds stop_timeout);

  // Starts the server, waits for one of the signals, stops the server. SIGUSR1, when the set
  // holds it, runs the report instead and the wait goes on.
  Error Run(const sigset_t& stop_signals);

  // What SIGUSR1 writes: the database counters, for operators and benchmarks.
  void OnReport(std::function<void()> report) { report_ = std::move(report); }

  const AppInfo& info() const { return info_; }
  // Run ended with requests still running past the stop time-out.
  bool StopOverran() const { return server_->Overran(); }

 private:
  AppInfo info_;
  std::unique_ptr<Server> server_;
  std::chrono::seconds stop_timeout_;
  std::function<void()> report_;
};

}  // namespace lr::cmd
