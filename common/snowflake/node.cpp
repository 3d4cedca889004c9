/*
 * Draws identifiers from a clock, a fixed node number and a sequence that tells apart the draws of
 * one millisecond. Generate holds mu_ throughout, even while it waits for the next millisecond, so
 * other callers queue behind it.
 */
#include "common/snowflake/node.h"

#include <chrono>
#include <thread>

namespace lr::snowflake {
namespace {

Node::Clock MonotonicUnixMs() {
  using namespace std::chrono;
  const int64_t wall0 = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  const auto mono0 = steady_clock::now();
  return [wall0, mono0] {
    return wall0 + duration_cast<milliseconds>(steady_clock::now() - mono0).count();
  };
}

}  // namespace

Node::Node(int64_t node, Clock clock)
    : clock_(clock ? std::move(clock) : MonotonicUnixMs()), node_(node & kMaxNode) {}

int64_t Node::Generate() {
  std::lock_guard<std::mutex> lock(mu_);
  int64_t now = clock_() - kEpochMs;
  if (now < last_ms_) now = last_ms_;  // a clock that stepped back waits in place
  if (now == last_ms_) {
    seq_ = (seq_ + 1) & kSeqMask;
    // Back at 0, the sequence has used its 4096 numbers; going on within the same millisecond
    // would repeat an identifier.
    if (seq_ == 0) {
      while (now <= last_ms_) {
        std::this_thread::yield();
        now = clock_() - kEpochMs;
      }
    }
  } else {
    seq_ = 0;
  }
  last_ms_ = now;
  // Millisecond 5, node 1 and sequence 2 give 20971520 + 4096 + 2 = 20975618.
  return (now << (kNodeBits + kSeqBits)) | (node_ << kSeqBits) | seq_;
}

Node& Default() {
  static Node node(1);
  return node;
}

}  // namespace lr::snowflake
