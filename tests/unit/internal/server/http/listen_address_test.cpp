// The listen address as configured: the forms taken, and the error texts of the ones refused,
// which reach the operator as the server's start failure.
#include "internal/server/http/connection/listen_address.h"

#include <gtest/gtest.h>

#include <string>

namespace lr::http {
namespace {

// An empty host means every IPv4 interface, so ":8000" becomes 0.0.0.0. Brackets around an IPv6
// address are taken off, port 0 and port 65535 are both accepted, and leading zeros do not matter:
// "00080" is 80.
TEST(ListenAddress, TakesEachForm) {
  struct Case {
    std::string addr;
    std::string address;
    uint16_t port;
  };
  const Case cases[] = {
      {"127.0.0.1:8080", "127.0.0.1", 8080}, {":8000", "0.0.0.0", 8000},  {":0", "0.0.0.0", 0},
      {"0.0.0.0:65535", "0.0.0.0", 65535},   {"[::1]:9000", "::1", 9000}, {"[::]:80", "::", 80},
      {"10.1.2.3:00080", "10.1.2.3", 80},
  };
  for (const Case& c : cases) {
    Result<ListenAddress> got = ResolveListenAddress(c.addr);
    // Stops the test on a failure, since the lines below read the value.
    ASSERT_TRUE(got.ok()) << c.addr << ": " << got.error().message();
    EXPECT_EQ(got->address.to_string(), c.address) << c.addr;
    EXPECT_EQ(got->port, c.port) << c.addr;
  }
}

TEST(ListenAddress, LooksUpAHostName) {
  Result<ListenAddress> got = ResolveListenAddress("localhost:7000");
  ASSERT_TRUE(got.ok()) << got.error().message();
  EXPECT_TRUE(got->address.is_loopback()) << got->address.to_string();
  EXPECT_EQ(got->port, 7000);
}

// Two kinds of failure are kept apart. Without a colon that separates a port, as in "[::1]8080",
// the port is missing and the address is quoted twice; with the colon but an empty, non-numeric or
// too large port, as in ":65536", the port is unknown. Service names such as "http" are not looked
// up.
TEST(ListenAddress, RefusesWithTheErrorTexts) {
  struct Case {
    std::string addr;
    std::string error;
  };
  const Case cases[] = {
      {"localhost", "listen tcp localhost: address localhost: missing port in address"},
      {"", "listen tcp : address : missing port in address"},
      {"[::1]", "listen tcp [::1]: address [::1]: missing port in address"},
      {"[::1]8080", "listen tcp [::1]8080: address [::1]8080: missing port in address"},
      {"[::1:8080", "listen tcp [::1:8080: address [::1:8080: missing port in address"},
      {"127.0.0.1:", "listen tcp 127.0.0.1:: unknown port"},
      {"[::1]:", "listen tcp [::1]:: unknown port"},
      {":65536", "listen tcp :65536: unknown port"},
      {":123456", "listen tcp :123456: unknown port"},
      {":80a", "listen tcp :80a: unknown port"},
      {":-1", "listen tcp :-1: unknown port"},
      {":http", "listen tcp :http: unknown port"},
  };
  for (const Case& c : cases) {
    Result<ListenAddress> got = ResolveListenAddress(c.addr);
    ASSERT_FALSE(got.ok()) << c.addr;
    EXPECT_EQ(got.error().message(), c.error) << c.addr;
  }
}

// The .invalid domain is reserved and never resolves, so the lookup has to fail.
TEST(ListenAddress, NamesTheHostThatIsNotFound) {
  const std::string addr = "no-such-host.invalid:8080";
  Result<ListenAddress> got = ResolveListenAddress(addr);
  ASSERT_FALSE(got.ok());
  const std::string prefix = "listen tcp " + addr + ": lookup no-such-host.invalid: ";
  // Only the start is compared, because the resolver's wording differs between systems.
  EXPECT_EQ(got.error().message().rfind(prefix, 0), 0u) << got.error().message();
  EXPECT_GT(got.error().message().size(), prefix.size()) << "the resolver's reason is kept";
}

// IPv6 addresses get their brackets back; without them the port could not be told from the
// address.
TEST(ListenAddress, WritesEndpointsAsTheyAreConfigured) {
  EXPECT_EQ(EndpointText({asio::ip::make_address("127.0.0.1"), 8080}), "127.0.0.1:8080");
  EXPECT_EQ(EndpointText({asio::ip::make_address("::1"), 9000}), "[::1]:9000");
  EXPECT_EQ(EndpointText({asio::ip::address_v4::any(), 0}), "0.0.0.0:0");
  // What is written is taken back.
  Result<ListenAddress> back =
      ResolveListenAddress(EndpointText({asio::ip::make_address("::1"), 1}));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back->address.to_string(), "::1");
}

}  // namespace
}  // namespace lr::http
