/*
 * Checks the choice of the machine's own IPv4 address in three layers. Hand-built socket addresses
 * test the filter for one address, hand-built interface lists test the choice among several, and a
 * last test asks the real host. The first two do not depend on the machine's network, while the
 * last has to accept either an address or a failure.
 */
#include "internal/util/ipdev/local_ip.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <sys/un.h>

#include <cstring>

namespace lr::util {
namespace {

sockaddr_storage V4(const char* text) {
  sockaddr_storage s{};
  auto* in = reinterpret_cast<sockaddr_in*>(&s);
  in->sin_family = AF_INET;
  inet_pton(AF_INET, text, &in->sin_addr);
  return s;
}

sockaddr_storage V6(const char* text) {
  sockaddr_storage s{};
  auto* in6 = reinterpret_cast<sockaddr_in6*>(&s);
  in6->sin6_family = AF_INET6;
  inet_pton(AF_INET6, text, &in6->sin6_addr);
  return s;
}

sockaddr_storage Unix() {
  sockaddr_storage s{};
  s.ss_family = AF_UNIX;
  return s;
}

// The result points into s, so the storage must outlive its use.
const sockaddr* Sa(const sockaddr_storage& s) {
  return reinterpret_cast<const sockaddr*>(&s);
}

TEST(GetIpFromAddr, KeepsOnlyNonLoopbackIPv4) {
  struct Case {
    sockaddr_storage addr;
    const char* ip;  // nullptr: nothing
  };
  const Case cases[] = {
      {V4("192.168.1.20"), "192.168.1.20"},
      {V4("127.0.0.1"), nullptr},
      {V4("127.1.2.3"), nullptr},
      {V6("::1"), nullptr},
      {V6("fe80::1"), nullptr},
      {V6("::ffff:10.1.2.3"), "10.1.2.3"},
      {V6("::ffff:127.0.0.1"), nullptr},
      {Unix(), nullptr},
  };
  for (const Case& c : cases) {
    auto ip = GetIpFromAddr(Sa(c.addr));
    if (c.ip) {
      ASSERT_TRUE(ip.has_value());
      EXPECT_EQ(*ip, c.ip);
    } else {
      EXPECT_FALSE(ip.has_value()) << *ip;
    }
  }
  EXPECT_FALSE(GetIpFromAddr(nullptr).has_value());
}

TEST(PickLocalIP, FirstUsableAddressOfTheFirstUpInterface) {
  const unsigned up = IFF_UP, lo = IFF_UP | IFF_LOOPBACK;
  struct Case {
    const char* name;
    std::vector<NetInterface> interfaces;
    const char* ip;
    bool fails;
  };
  const Case cases[] = {
      {"loopback only", {{"lo", lo, {V4("127.0.0.1"), V6("::1")}}}, "nil", true},
      {"none", {}, "nil", true},
      {"down interface skipped",
       {{"lo", lo, {V4("127.0.0.1")}},
        {"eth0", 0, {V4("10.0.0.1")}},
        {"eth1", up, {V6("fe80::2"), V4("10.0.0.2"), V4("10.0.0.3")}}},
       "10.0.0.2",
       false},
      {"IPv6-only interface skipped",
       {{"eth0", up, {V6("2001:db8::1"), Unix()}}, {"wlan0", up, {V4("172.16.0.9")}}},
       "172.16.0.9",
       false},
      {"mapped address counts", {{"eth0", up, {V6("::ffff:192.0.2.7")}}}, "192.0.2.7", false},
      {"loopback flag wins over its address", {{"lo", lo, {V4("10.9.9.9")}}}, "nil", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LocalIP got = PickLocalIP(c.interfaces);
    EXPECT_EQ(got.ip, c.ip);
    EXPECT_EQ(static_cast<bool>(got.error), c.fails);
    if (c.fails) {
      EXPECT_EQ(got.error.message(), "connected to the network?");
    }
  }
}

TEST(GetLocalIP, ReportsAnAddressOrWhyNot) {
  LocalIP got = GetLocalIP();
  if (got.error) {
    EXPECT_TRUE(got.ip == "nil" || got.ip.empty()) << got.ip;
  } else {
    in_addr a{};
    ASSERT_EQ(inet_pton(AF_INET, got.ip.c_str(), &a), 1) << got.ip;
    // With position 0, rfind can match only at the start, so this is a prefix test.
    EXPECT_NE(got.ip.rfind("127.", 0), 0u);
  }
}

}  // namespace
}  // namespace lr::util
