// One blocking connection to a Redis server. Every socket wait is bounded by the time the
// caller gives; a connection that failed on the wire (refused, reset, timed out mid-reply) is
// broken and must be dropped, while an error reply leaves it usable.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/result.h"
#include "common/redis/endpoint.h"
#include "common/redis/reply.h"

struct redisContext;

namespace lr::redis {

class Conn {
 public:
  using Duration = std::chrono::steady_clock::duration;

  // Connects within timeout, then sends AUTH and SELECT as the endpoint asks, all within it.
  // refused, when given, is set when the failure is the server's own error reply (a wrong
  // password, a database it lacks) rather than one on the wire.
  static Result<std::unique_ptr<Conn>> Open(const Endpoint& endpoint, Duration timeout,
                                            bool* refused = nullptr);
  ~Conn();
  Conn(const Conn&) = delete;
  Conn& operator=(const Conn&) = delete;

  // One command, each word sent as it is (binary-safe, never parsed), its reply awaited within
  // timeout.
  Result<Reply> Run(const std::vector<std::string_view>& argv, Duration timeout);
  bool broken() const { return broken_; }
  // Whether the last command failed by the server's error reply rather than on the wire.
  bool refused() const { return refused_; }
  // Whether the server has closed this idle connection (it restarted, or dropped idle clients):
  // such a connection would fail the next command, so it is not used again.
  bool Stale() const;

 private:
  Conn(redisContext* ctx, std::string address) : ctx_(ctx), address_(std::move(address)) {}
  Error Fail(const std::string& what);

  redisContext* ctx_;
  const std::string address_;
  bool broken_ = false;
  bool refused_ = false;
};

}  // namespace lr::redis
