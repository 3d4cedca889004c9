// A small thread-safe pool of connections to one Redis server. A call takes a free connection
// (opening one when none is idle), runs one command on it and hands it back. The whole call,
// the wait for a connection and a new connection's set-up included, ends within the command
// time-out; a connection that failed on the wire is dropped, so the next call opens a new one
// and the pool comes back by itself once the server answers again.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/result.h"
#include "common/redis/conn.h"
#include "common/redis/endpoint.h"
#include "common/redis/reply.h"

namespace lr::redis {

struct PoolOptions {
  Endpoint endpoint;
  size_t size = 4;  // connections at most
  Conn::Duration connect_timeout = std::chrono::milliseconds(500);
  Conn::Duration command_timeout = std::chrono::milliseconds(500);
};

class Pool {
 public:
  explicit Pool(PoolOptions options);
  ~Pool();
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  Result<Reply> Run(const std::vector<std::string_view>& argv) const;
  // PING, for the check at start. While the server cannot be reached or does not answer in
  // time (it is still starting, or the machine is busy), it is asked again until patience is
  // used up, each try within the command time-out; the server's own refusal (a wrong password)
  // ends the check at once.
  Error Ping(Conn::Duration patience = Conn::Duration::zero()) const;
  std::string Address() const { return options_.endpoint.Address(); }

 private:
  // Run; refused is set when the failure is the server's error reply.
  Result<Reply> Call(const std::vector<std::string_view>& argv, bool& refused) const;

  const PoolOptions options_;
  mutable std::mutex mu_;
  mutable std::condition_variable freed_;
  mutable std::vector<std::unique_ptr<Conn>> idle_;  // guarded by mu_
  mutable size_t in_use_ = 0;                        // guarded by mu_
};

}  // namespace lr::redis
