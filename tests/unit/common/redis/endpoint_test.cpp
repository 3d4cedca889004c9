// The server addresses the configuration may give.
#include "common/redis/endpoint.h"

#include <gtest/gtest.h>

namespace lr::redis {
namespace {

// Without a port, or with an empty one as in "host:", 6379 is used. An IPv6 address needs
// brackets, since its own colons could not be told from the port separator, and ports 0 and 65536
// fall just outside the accepted range.
TEST(RedisAddressTest, AddressesParseOrAreRefused) {
  struct Case {
    const char* text;
    const char* host;  // nullptr: refused
    int port;
  };
  const Case cases[] = {
      {"127.0.0.1:6380", "127.0.0.1", 6380},
      {"redis.local", "redis.local", 6379},
      {"[::1]:7000", "::1", 7000},
      {"[::1]", "::1", 6379},
      {"::1", nullptr, 0},
      {":6379", nullptr, 0},
      {"host:", "host", 6379},
      {"host:0", nullptr, 0},
      {"host:65536", nullptr, 0},
      {"host:6x", nullptr, 0},
      {"", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto e = ParseAddress(c.text);
    if (c.host == nullptr) {
      ASSERT_FALSE(e.ok());
      // A refusal has to quote the rejected text.
      EXPECT_NE(e.error().message().find(c.text), std::string::npos);
      continue;
    }
    ASSERT_TRUE(e.ok()) << e.error().message();
    EXPECT_EQ(e->host, c.host);
    EXPECT_EQ(e->port, c.port);
  }
}

}  // namespace
}  // namespace lr::redis
