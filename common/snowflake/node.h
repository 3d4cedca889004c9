// Snowflake identifiers: milliseconds since 2010-11-04 01:42:54.657 UTC in the high bits, then a
// 10-bit node number and a 12-bit sequence. Drawing is serialised, so within one generator
// identifiers are unique and increasing.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

namespace lr::snowflake {

inline constexpr int64_t kEpochMs = 1288834974657;
inline constexpr int kNodeBits = 10;
inline constexpr int kSeqBits = 12;
inline constexpr int64_t kMaxNode = (int64_t{1} << kNodeBits) - 1;
inline constexpr int64_t kSeqMask = (int64_t{1} << kSeqBits) - 1;

class Node {
 public:
  // Milliseconds since the Unix epoch; must never go back.
  using Clock = std::function<int64_t()>;

  // node is cut to its 10 bits. An empty clock is the system clock read once and then advanced
  // by the monotonic clock, so a wall-clock step back cannot repeat identifiers.
  explicit Node(int64_t node, Clock clock = {});

  int64_t Generate();

  static int64_t TimeMsOf(int64_t id) { return (id >> (kNodeBits + kSeqBits)) + kEpochMs; }
  static int64_t NodeOf(int64_t id) { return (id >> kSeqBits) & kMaxNode; }
  static int64_t SeqOf(int64_t id) { return id & kSeqMask; }

 private:
  Clock clock_;
  int64_t node_;
  std::mutex mu_;
  int64_t last_ms_ = -1;  // guarded by mu_
  int64_t seq_ = 0;       // guarded by mu_
};

// The process's generator, node 1.
Node& Default();

}  // namespace lr::snowflake
