// Redis for the suites that need one: the shared throw-away server the environment names
// (LR_TEST_REDIS_ADDR, set by scripts/dbservers.sh), and private servers a test starts, stops
// and starts again on the same port. Without the setting, the cases are skipped, not failed.
#pragma once

#include <string>

#include "common/redis/endpoint.h"
#include "common/redis/pool.h"

namespace lr::testing {

// Why the shared server cannot be used in this run; empty when it can.
std::string MissingRedis();
// The shared server (LR_TEST_REDIS_ADDR).
redis::Endpoint SharedRedis();
// Why no private server can be started; empty when redis-server is installed.
std::string MissingRedisServer();
// A key prefix no other test of any process uses.
std::string UniqueRedisPrefix();
// Pool options for a test's own look at a server (what it holds, the keys' lifetimes): on a busy
// machine a reply may take longer than the short time-out the product keeps, and these reads
// are not what is tested.
redis::PoolOptions PatientPool(const redis::Endpoint& endpoint);

// A loopback port held bound but not listening: a connection there is refused, and no server of
// another test can take the port while this object lives.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A redis-server on a free loopback port, keeping nothing on disk; stopped with this object.
class PrivateRedis {
 public:
  // password: the server's requirepass (empty: none). port: the one to try first (0: one the
  // system hands out); when another process holds it, the server goes to another.
  explicit PrivateRedis(std::string password = "", int port = 0);
  ~PrivateRedis();
  PrivateRedis(const PrivateRedis&) = delete;
  PrivateRedis& operator=(const PrivateRedis&) = delete;

  // Starts the server (again, on the same port); false when it does not answer in time, or
  // when what answers on the port is another process's server.
  bool Start();
  // Kills the server at once, as a crash would.
  void Kill();
  // Freezes and thaws the server: it keeps its connections but answers nothing meanwhile.
  void Pause();
  void Resume();

  int port() const { return port_; }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  redis::Endpoint Endpoint() const;

 private:
  std::string password_;
  int port_ = 0;
  int pid_ = -1;
};

}  // namespace lr::testing
