// Waits in tests are bounded, so a fault fails its test instead of hanging the run. The limit
// only guards against a hang: it lies far above any wait a passing test makes, and nothing is
// timed against it.
#pragma once

#include <chrono>
#include <thread>

namespace lr::testing {

inline constexpr std::chrono::seconds kWaitLimit{30};

// Polls pred until it holds or the limit passes; returns its last answer.
template <class Pred>
bool WaitUntil(Pred pred, std::chrono::steady_clock::duration limit = kWaitLimit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= until) return pred();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace lr::testing
