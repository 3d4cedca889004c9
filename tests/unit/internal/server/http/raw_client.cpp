/*
 * Writes a request's bytes to a loopback socket, gathers what comes back until the server closes,
 * and turns it into status, headers and body. Send builds a request and passes it to Exchange,
 * which goes through ExchangeBytes to ExchangeInParts, where the socket work happens. The read
 * ends only on a close, an error or the receive limit, so the last request has to ask for the
 * connection to be closed, or the call waits out that limit. SplitResponses cuts a stream of
 * several answers apart, taking each head through Parse.
 */
#include "tests/unit/internal/server/http/raw_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "tests/unit/support/wait.h"

namespace lr::httptest {

namespace {

// A server that never answers ends the read instead of hanging the test.
int Connect(uint16_t port) {
  return ConnectLoopback(port, lr::testing::kWaitLimit);
}

// The cast to unsigned char matters: std::tolower is undefined for negative values other than EOF,
// which a plain char can hold.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Status stays 0 when the blank line ending the head never came. With head set, the body is left
// empty even if Content-Length states a size.
RawResponse Parse(const std::string& raw, bool head) {
  RawResponse r;
  size_t end = raw.find("\r\n\r\n");
  if (end == std::string::npos) return r;
  size_t line_end = raw.find("\r\n");
  std::string status_line = raw.substr(0, line_end);
  size_t sp = status_line.find(' ');
  if (sp == std::string::npos) return r;
  // atoi stops at the first non-digit: "HTTP/1.1 404 Not Found" gives 404.
  r.status = std::atoi(status_line.c_str() + sp + 1);
  size_t pos = line_end + 2;
  while (pos < end) {
    // Always found: the blank line at end itself starts with a line break, so the last header
    // stops there and pos moves past end.
    size_t eol = raw.find("\r\n", pos);
    std::string line = raw.substr(pos, eol - pos);
    pos = eol + 2;
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    while (!value.empty() && value.back() == ' ') value.pop_back();
    r.headers.emplace(Lower(line.substr(0, colon)), value);
  }
  r.body = head || r.status == 304 ? std::string() : raw.substr(end + 4);
  if (r.HasHeader("content-length") && !head) {
    // Bytes past the stated length are cut off; a body that came up short is kept as it is.
    size_t len = std::strtoull(r.Header("content-length").c_str(), nullptr, 10);
    if (r.body.size() > len) r.body.resize(len);
  }
  return r;
}

}  // namespace

std::string ExchangeInParts(uint16_t port, const std::vector<std::string>& parts) {
  int fd = Connect(port);
  if (fd < 0) return {};
  // Each part leaves in its own segment instead of waiting for the next.
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  for (const std::string& part : parts) {
    size_t sent = 0;
    while (sent < part.size()) {
      ssize_t n = ::send(fd, part.data() + sent, part.size() - sent, MSG_NOSIGNAL);
      // A failed send still goes on to the read below, so answers the server wrote before it
      // closed are returned.
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
  }
  std::string raw;
  char buf[16384];
  while (true) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    raw.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return raw;
}

std::string ExchangeBytes(uint16_t port, const std::string& request_bytes) {
  return ExchangeInParts(port, {request_bytes});
}

std::vector<RawResponse> SplitResponses(const std::string& raw, const std::vector<size_t>& heads) {
  std::vector<RawResponse> out;
  size_t at = 0;
  while (at < raw.size()) {
    const size_t end = raw.find("\r\n\r\n", at);
    if (end == std::string::npos) break;
    const bool head = std::find(heads.begin(), heads.end(), out.size()) != heads.end();
    // Parsed as a head only; the body is cut out below, once its length is known. For a 38-byte
    // head at 0 with Content-Length 5, end is 34, the body covers 38 to 42 and the next answer
    // starts at 43.
    RawResponse r = Parse(raw.substr(at, end + 4 - at), true);
    size_t length = 0;
    // A 304 ends with its head, whatever length it states.
    if (!head && r.status != 304 && r.HasHeader("content-length")) {
      length = std::strtoull(r.Header("content-length").c_str(), nullptr, 10);
    }
    // The stated body runs past what was received, so this answer is left out.
    if (end + 4 + length > raw.size()) break;
    r.body = raw.substr(end + 4, length);
    out.push_back(std::move(r));
    at = end + 4 + length;
  }
  return out;
}

RawResponse Exchange(uint16_t port, const std::string& request_bytes) {
  return Parse(ExchangeBytes(port, request_bytes), request_bytes.rfind("HEAD ", 0) == 0);
}

RawResponse Send(uint16_t port, const std::string& method, const std::string& target,
                 const Headers& headers, const std::string& body) {
  std::string req = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
  for (const auto& [k, v] : headers) req += k + ": " + v + "\r\n";
  // A POST states its length even when it is 0.
  if (!body.empty() || method == "POST")
    req += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  req += "\r\n";
  req += body;
  return Exchange(port, req);
}

bool CanConnect(uint16_t port) {
  int fd = Connect(port);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

int ConnectLoopback(uint16_t port, std::chrono::seconds receive_limit) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  // Zero sets no limit, and reads then block until data or a close.
  if (receive_limit.count() > 0) {
    const timeval limit{static_cast<time_t>(receive_limit.count()), 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace lr::httptest
