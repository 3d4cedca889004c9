#include "common/redis/pool.h"

#include <algorithm>
#include <utility>

namespace lr::redis {

Pool::Pool(PoolOptions options) : options_(std::move(options)) {}

Pool::~Pool() = default;

Result<Reply> Pool::Run(const std::vector<std::string_view>& argv) const {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + options_.command_timeout;
  const size_t size = std::max<size_t>(1, options_.size);
  std::unique_ptr<Conn> conn;
  {
    std::unique_lock<std::mutex> lock(mu_);
    if (!freed_.wait_until(lock, deadline, [&] { return in_use_ < size; })) {
      return Error::Plain("redis " + Address() + ": no free connection in time");
    }
    ++in_use_;
    if (!idle_.empty()) {
      conn = std::move(idle_.back());
      idle_.pop_back();
    }
  }
  if (conn && conn->Stale()) conn.reset();
  Result<Reply> out = [&]() -> Result<Reply> {
    if (!conn) {
      const auto left = deadline - Clock::now();
      auto opened = Conn::Open(options_.endpoint, std::min(options_.connect_timeout, left));
      if (!opened.ok()) return opened.TakeError();
      conn = std::move(*opened);
    }
    return conn->Run(argv, deadline - Clock::now());
  }();
  {
    std::lock_guard<std::mutex> lock(mu_);
    --in_use_;
    if (conn && !conn->broken()) idle_.push_back(std::move(conn));
  }
  freed_.notify_one();
  return out;
}

Error Pool::Ping() const {
  auto r = Run({"PING"});
  return r.ok() ? Error() : r.TakeError();
}

}  // namespace lr::redis
