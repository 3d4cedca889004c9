// What the listener does when an accept fails. With no descriptor free (many idle connections,
// a low limit) the connection library gives that accepting socket up for good, and after a few
// such failures the server answers no one, even once descriptors are free again. Instead each
// failure pauses its socket briefly and then accepts again; the connections already open are
// served meanwhile, and the log gets one warning per run of failures, not one per failure.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <string>
#include <system_error>
#include <utility>

namespace lr::http {

class AcceptRetry {
 public:
  // How long a failed accepting socket waits before it tries again.
  static constexpr std::chrono::milliseconds kPause{50};
  // A failure this long after the previous one starts a new run of failures.
  static constexpr std::chrono::seconds kQuiet{10};

  // warn gets the error's text at the first failure of each run.
  explicit AcceptRetry(std::function<void(const std::string&)> warn) : warn_(std::move(warn)) {}

  // Notes a failure that is retried.
  void Failed(const std::error_code& ec);

 private:
  using Rep = std::chrono::steady_clock::rep;
  static constexpr Rep kNever = std::numeric_limits<Rep>::min();

  std::function<void(const std::string&)> warn_;
  std::atomic<Rep> last_{kNever};  // the last failure, in steady-clock ticks
};

}  // namespace lr::http
