// The server's own IPv4 address, reported to the platform.
#pragma once

#include <sys/socket.h>

#include <optional>
#include <string>
#include <vector>

#include "common/base/error.h"
#include "common/base/result.h"

namespace lr::util {

// The address text and the failure; the text is meaningful in both cases ("nil" when no
// address was found, empty when the interfaces could not be listed).
struct LocalIP {
  std::string ip;
  Error error;
};

// One network interface and its address entries, in the order the system lists them.
struct NetInterface {
  std::string name;
  unsigned flags = 0;  // IFF_* bits
  std::vector<sockaddr_storage> addrs;
};

// The first IPv4 address of the first interface that is up and not a loopback interface.
LocalIP GetLocalIP();

// The same over a given interface list.
LocalIP PickLocalIP(const std::vector<NetInterface>& interfaces);

// The interfaces of this host, ordered by interface index.
Result<std::vector<NetInterface>> ListInterfaces();

// The dotted IPv4 address of one address entry; nothing for loopback addresses, for entries that
// carry no IP address, and for IPv6 addresses that are not IPv4-mapped.
std::optional<std::string> GetIpFromAddr(const sockaddr* addr);

}  // namespace lr::util
