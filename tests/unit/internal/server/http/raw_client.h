// A tiny HTTP/1.1 client over a plain socket, so that tests control every byte of the request
// (unclean paths, missing headers) and see every byte of the answer.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace lr::httptest {

struct RawResponse {
  int status = 0;                                   // 0: no answer (connection refused or closed)
  std::multimap<std::string, std::string> headers;  // lower-case names
  std::string body;

  std::string Header(const std::string& lower_name) const {
    auto it = headers.find(lower_name);
    return it == headers.end() ? std::string() : it->second;
  }
  bool HasHeader(const std::string& lower_name) const { return headers.count(lower_name) > 0; }
};

using Headers = std::vector<std::pair<std::string, std::string>>;

// Sends the bytes as they are and reads the answer until the server closes the connection.
RawResponse Exchange(uint16_t port, const std::string& request_bytes);
// The same, the answer's bytes unparsed (several answers to pipelined requests); "" when the
// connection is refused.
std::string ExchangeBytes(uint16_t port, const std::string& request_bytes);

// The same bytes sent in several writes (each pushed out before the next), answers unparsed.
std::string ExchangeInParts(uint16_t port, const std::vector<std::string>& parts);

// The answers in a stream of several, in order; heads names those answering a HEAD request
// (by their position), which carry no body. An answer cut short ends the list.
std::vector<RawResponse> SplitResponses(const std::string& raw,
                                        const std::vector<size_t>& heads = {});

// A request with "Host" and "Connection: close" added; a body gets its Content-Length.
RawResponse Send(uint16_t port, const std::string& method, const std::string& target,
                 const Headers& headers = {}, const std::string& body = "");

// True when a connection to the loopback port is accepted.
bool CanConnect(uint16_t port);

// A socket connected to the loopback port, or -1 when the connection is refused. With a
// receive limit, a read that waits longer fails instead of hanging the test.
int ConnectLoopback(uint16_t port, std::chrono::seconds receive_limit = std::chrono::seconds(0));

}  // namespace lr::httptest
