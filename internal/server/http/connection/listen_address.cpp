/*
 * Splits a configured listen text into host and port, checks the port, then turns the host into an
 * address: the wildcard when empty, a literal when it parses, otherwise the result of a blocking
 * name lookup. Each failure returns an error carrying the whole configured text.
 */
#include "internal/server/http/connection/listen_address.h"

#include <algorithm>

namespace lr::http {

Result<ListenAddress> ResolveListenAddress(const std::string& addr) {
  std::string host, port;
  if (!addr.empty() && addr[0] == '[') {
    size_t close = addr.find(']');
    if (close == std::string::npos || close + 1 >= addr.size() || addr[close + 1] != ':') {
      return Error::Plain("listen tcp " + addr + ": address " + addr + ": missing port in address");
    }
    // In "[::1]:8080" the bracket closes at index 4, so the host is the three characters from 1
    // ("::1") and the port starts at 6.
    host = addr.substr(1, close - 1);
    port = addr.substr(close + 2);
  } else {
    size_t colon = addr.rfind(':');
    if (colon == std::string::npos) {
      return Error::Plain("listen tcp " + addr + ": address " + addr + ": missing port in address");
    }
    host = addr.substr(0, colon);
    port = addr.substr(colon + 1);
  }
  ListenAddress out;
  // The length and digit tests come first, so std::stoul never throws or overflows here; 65535
  // passes, 65536 does not.
  if (port.empty() || port.size() > 5 ||
      !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
      std::stoul(port) > 65535) {
    return Error::Plain("listen tcp " + addr + ": unknown port");
  }
  out.port = static_cast<uint16_t>(std::stoul(port));
  if (host.empty()) {
    out.address = asio::ip::address_v4::any();
    return out;
  }
  asio::error_code ec;
  out.address = asio::ip::make_address(host, ec);
  if (!ec) return out;
  asio::io_context io;
  asio::ip::tcp::resolver resolver(io);
  auto results = resolver.resolve(host, port, ec);
  if (ec || results.empty()) {
    return Error::Plain("listen tcp " + addr + ": lookup " + host + ": " +
                        (ec ? ec.message() : std::string("no such host")));
  }
  // Only the first address of the lookup is used, even when the name has several.
  out.address = results.begin()->endpoint().address();
  return out;
}

std::string EndpointText(const asio::ip::tcp::endpoint& ep) {
  if (ep.address().is_v6())
    return "[" + ep.address().to_string() + "]:" + std::to_string(ep.port());
  return ep.address().to_string() + ":" + std::to_string(ep.port());
}

}  // namespace lr::http
