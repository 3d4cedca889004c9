// Where a Redis server is and how a new connection introduces itself to it.
#pragma once

#include <string>
#include <string_view>

#include "common/base/result.h"

namespace lr::redis {

struct Endpoint {
  std::string host;
  int port = 6379;
  std::string password;  // AUTH on every new connection when set; never written to a log
  int db = 0;            // SELECT on every new connection when not 0

  // "host:port" as the failures name the server.
  std::string Address() const;
};

// "host:port", "[v6]:port" or a bare host (port 6379).
Result<Endpoint> ParseAddress(std::string_view address);

}  // namespace lr::redis
