/*
 * Shares a bounded number of connections among threads. Run and Ping both go through Call, which
 * reserves a slot under mu_, does the network work without the lock and then gives back the slot
 * and, unless it broke, the connection. One deadline, set at entry, covers all of these steps.
 */
#include "common/redis/pool.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace lr::redis {

Pool::Pool(PoolOptions options) : options_(std::move(options)) {}

Pool::~Pool() = default;

Result<Reply> Pool::Run(const std::vector<std::string_view>& argv) const {
  bool refused = false;
  return Call(argv, refused);
}

Result<Reply> Pool::Call(const std::vector<std::string_view>& argv, bool& refused) const {
  using Clock = std::chrono::steady_clock;
  refused = false;
  const auto deadline = Clock::now() + options_.command_timeout;
  const size_t size = std::max<size_t>(1, options_.size);
  std::unique_ptr<Conn> conn;
  {
    std::unique_lock<std::mutex> lock(mu_);
    if (!freed_.wait_until(lock, deadline, [&] { return in_use_ < size; })) {
      return Error::Plain("redis " + Address() + ": no free connection in time");
    }
    // The slot is counted before the lock is released, even when no connection exists yet, so
    // idle_ and in_use_ together stay within size.
    ++in_use_;
    if (!idle_.empty()) {
      conn = std::move(idle_.back());
      idle_.pop_back();
    }
  }
  if (conn && conn->Stale()) conn.reset();
  Result<Reply> out = [&]() -> Result<Reply> {
    if (!conn) {
      // If the wait for a slot took 200 ms of a 500 ms time-out, 300 ms are left for opening and
      // the command together.
      const auto left = deadline - Clock::now();
      auto opened =
          Conn::Open(options_.endpoint, std::min(options_.connect_timeout, left), &refused);
      if (!opened.ok()) return opened.TakeError();
      conn = std::move(*opened);
    }
    auto r = conn->Run(argv, deadline - Clock::now());
    refused = conn->refused();
    return r;
  }();
  {
    std::lock_guard<std::mutex> lock(mu_);
    --in_use_;
    if (conn && !conn->broken()) idle_.push_back(std::move(conn));
  }
  freed_.notify_one();
  return out;
}

Error Pool::Ping(Conn::Duration patience) const {
  using Clock = std::chrono::steady_clock;
  constexpr auto kPause = std::chrono::milliseconds(100);
  const auto until = Clock::now() + patience;
  for (;;) {
    bool refused = false;
    auto r = Call({"PING"}, refused);
    if (r.ok()) return Error();
    // Gives up when the pause alone would use up the patience, so zero patience means a single
    // try.
    if (refused || Clock::now() + kPause >= until) return r.TakeError();
    std::this_thread::sleep_for(kPause);
  }
}

}  // namespace lr::redis
