/*
 * Finds an IPv4 address of this host in two stages: ListInterfaces gathers the system's address
 * entries into one record per interface, then PickLocalIP walks those records and takes the first
 * entry that GetIpFromAddr can turn into text. The choice depends only on the list passed in.
 */
#include "internal/util/ipdev/local_ip.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace lr::util {

std::optional<std::string> GetIpFromAddr(const sockaddr* addr) {
  if (addr == nullptr) return std::nullopt;
  uint8_t b[4];
  if (addr->sa_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(addr);
    std::memcpy(b, &in->sin_addr, 4);
  } else if (addr->sa_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(addr);
    if (!IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr)) return std::nullopt;
    std::memcpy(b, in6->sin6_addr.s6_addr + 12, 4);
  } else {
    return std::nullopt;
  }
  if (b[0] == 127) return std::nullopt;
  char text[INET_ADDRSTRLEN];
  if (inet_ntop(AF_INET, b, text, sizeof text) == nullptr) return std::nullopt;
  return std::string(text);
}

Result<std::vector<NetInterface>> ListInterfaces() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0)
    return Error::Plain(std::string("getifaddrs: ") + std::strerror(errno));
  std::vector<NetInterface> out;
  for (ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    // getifaddrs returns one entry per address, so the same interface name can come up repeatedly.
    auto it = std::find_if(out.begin(), out.end(),
                           [&](const NetInterface& i) { return i.name == a->ifa_name; });
    if (it == out.end()) {
      out.push_back(NetInterface{a->ifa_name, a->ifa_flags, {}});
      // push_back may move the elements, which invalidates the old iterator.
      it = out.end() - 1;
    }
    // The interface is already recorded here, so one without addresses still appears in the list.
    if (a->ifa_addr == nullptr) continue;
    sockaddr_storage s{};
    // The source is only as large as its family's structure; copying a full sockaddr_storage could
    // read past its end.
    size_t len = a->ifa_addr->sa_family == AF_INET6  ? sizeof(sockaddr_in6)
                 : a->ifa_addr->sa_family == AF_INET ? sizeof(sockaddr_in)
                                                     : sizeof(sockaddr);
    std::memcpy(&s, a->ifa_addr, len);
    it->addrs.push_back(s);
  }
  freeifaddrs(list);
  std::stable_sort(out.begin(), out.end(), [](const NetInterface& x, const NetInterface& y) {
    return if_nametoindex(x.name.c_str()) < if_nametoindex(y.name.c_str());
  });
  return out;
}

LocalIP PickLocalIP(const std::vector<NetInterface>& interfaces) {
  for (const NetInterface& i : interfaces) {
    if (!(i.flags & IFF_UP) || (i.flags & IFF_LOOPBACK)) continue;
    for (const sockaddr_storage& s : i.addrs) {
      if (auto ip = GetIpFromAddr(reinterpret_cast<const sockaddr*>(&s))) return {*ip, Error()};
    }
  }
  return {"nil", Error::Plain("connected to the network?")};
}

LocalIP GetLocalIP() {
  auto interfaces = ListInterfaces();
  if (!interfaces.ok()) return {"", interfaces.TakeError()};
  return PickLocalIP(*interfaces);
}

}  // namespace lr::util
