// One HTTP exchange with an outside peer on a client of its own, bounded as a whole (connection,
// request, reply and body) by one time-out. Certificates of https peers are verified; only http
// and https are spoken and redirects are followed only when the request allows some.
#pragma once

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/base/error.h"
#include "common/base/result.h"

namespace lr::httpc {

struct Request {
  std::string method = "GET";  // "GET", "POST" or "HEAD"
  std::string url;
  std::string body;  // sent with POST
  // The only headers sent besides those HTTP itself needs (Host, Content-Length).
  std::vector<std::pair<std::string, std::string>> headers;
  std::chrono::milliseconds timeout{5000};
  // Set from another thread to abandon the exchange (a stopping process); optional.
  const std::atomic<bool>* cancel = nullptr;
  long max_redirects = 0;  // redirects followed (to http or https only); 0 follows none
  // A body longer than this is cut off and reported as a read error; 0 takes any length.
  size_t max_body = 0;
  // Refuses, before connecting, every connection (redirects' included) to an address that
  // SpecialAddressKind names: an address an operator typed must not reach the machine's
  // metadata service or other link-local peers. Loopback and private networks stay open.
  bool refuse_special_addresses = false;
};

struct Response {
  long status = 0;
  std::string body;
  // Set when the status arrived but the body could not be read whole (time-out, cut
  // connection); body then holds what came.
  Error read_error;
};

// Fails only when no HTTP response arrived: a bad address, a refused or failed connection, a
// failed name look-up, the time-out before the status line, or a cancel.
Result<Response> Exchange(const Request& request);

// "link-local", "unspecified" or "multicast" for an address of those ranges (IPv4-mapped IPv6
// forms of them included); empty for any other. addr is a sockaddr_in or sockaddr_in6.
std::string_view SpecialAddressKind(const sockaddr* addr);

// The address text of a connection that refuse_special_addresses refused; empty when the
// failure is another one.
std::string RefusedAddress(const Error& failure);

// A POST of a JSON text with "Content-Type: application/json".
Request PostJson(std::string url, std::string json, std::chrono::milliseconds timeout);

}  // namespace lr::httpc
