// The address the server listens on, from its configured text ("host:port", ":port",
// "[v6]:port"), and the text of an endpoint in the same form.
//
// Included only by the server's implementation files: it pulls in the networking headers.
#pragma once

#include <cstdint>
#include <string>

#include <restinio/asio_include.hpp>

#include "common/base/result.h"

namespace lr::http {

struct ListenAddress {
  asio::ip::address address;
  uint16_t port = 0;
};

// An empty host listens on every IPv4 address; a host that is not an address is looked up.
Result<ListenAddress> ResolveListenAddress(const std::string& addr);

// "a.b.c.d:port", or "[v6]:port".
std::string EndpointText(const asio::ip::tcp::endpoint& ep);

}  // namespace lr::http
