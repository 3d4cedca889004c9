/*
 * Turns an address text into the host and port of an Endpoint, and an Endpoint back into text;
 * brackets keep an IPv6 host apart from its port in both directions.
 */
#include "common/redis/endpoint.h"

#include <charconv>

namespace lr::redis {

std::string Endpoint::Address() const {
  const bool v6 = host.find(':') != std::string::npos;
  return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

Result<Endpoint> ParseAddress(std::string_view address) {
  const auto bad = [&] {
    return Error::Plain("invalid redis address \"" + std::string(address) + "\"");
  };
  Endpoint out;
  std::string_view host = address, port;
  // "[::1]:6380" gives host "::1" and port "6380"; after the closing bracket the text must either
  // end or go on with a colon.
  if (!address.empty() && address.front() == '[') {
    const size_t close = address.find(']');
    if (close == std::string_view::npos) return bad();
    host = address.substr(1, close - 1);
    std::string_view rest = address.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return bad();
      port = rest.substr(1);
    }
  } else if (const size_t colon = address.rfind(':'); colon != std::string_view::npos) {
    if (address.find(':') != colon) return bad();  // an IPv6 host needs its brackets
    host = address.substr(0, colon);
    port = address.substr(colon + 1);
  }
  if (host.empty()) return bad();
  out.host = std::string(host);
  // An empty port text, as in "host:", keeps the struct's default.
  if (!port.empty()) {
    int n = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), n);
    // from_chars stops at the first character that is no digit, so "63x" is caught only by
    // comparing end.
    if (ec != std::errc() || end != port.data() + port.size() || n <= 0 || n > 65535) return bad();
    out.port = n;
  }
  return out;
}

}  // namespace lr::redis
