// Clear answers for requests the connection library refuses while parsing. The library closes
// such a connection without a word (a body over the size limit, a malformed request); its log
// call names the cause just before it shuts the socket down on the same thread, so the logger
// notes the answer and the socket writes it before the shutdown.
//
// The socket type also decides which thread serves a connection: while the server is built, the
// sockets it accepts into are spread over the serving threads' contexts, so every connection is
// read, served and answered on one thread of its own and no request changes threads.
//
// Included only by the server's implementation file: it pulls in the networking headers.
#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <restinio/asio_include.hpp>

namespace lr::http {

namespace guard_detail {
// The status to answer on the next socket shut-down of this thread; 0 for none.
inline thread_local int t_refusal = 0;

// Set by the thread that builds a server: the contexts its accepting sockets go to, in turn.
inline thread_local const std::vector<asio::io_context*>* t_spread = nullptr;
inline thread_local std::size_t t_next = 0;

inline asio::io_context& ContextFor(asio::io_context& given) {
  if (t_spread == nullptr || t_spread->empty()) return given;
  return *(*t_spread)[t_next++ % t_spread->size()];
}
}  // namespace guard_detail

// Spreads the sockets made on this thread over the contexts while it lives.
class SocketSpread {
 public:
  explicit SocketSpread(const std::vector<asio::io_context*>& contexts) {
    guard_detail::t_spread = &contexts;
    guard_detail::t_next = 0;
  }
  ~SocketSpread() { guard_detail::t_spread = nullptr; }
  SocketSpread(const SocketSpread&) = delete;
  SocketSpread& operator=(const SocketSpread&) = delete;
};

// The connection library's logger: silent, except that it notes why a request is refused.
class GuardLogger {
 public:
  template <class Builder>
  void trace(Builder&&) const noexcept {}
  template <class Builder>
  void info(Builder&&) const noexcept {}
  template <class Builder>
  void warn(Builder&&) const noexcept {}
  template <class Builder>
  void error(Builder&& builder) const noexcept {
    try {
      std::string msg = builder();
      if (msg.find("parser error") == std::string::npos) return;
      // The header and body callbacks fail only when the body is over the limit.
      bool too_large = msg.find("HPE_CB_headers_complete") != std::string::npos ||
                       msg.find("HPE_CB_body") != std::string::npos;
      guard_detail::t_refusal = too_large ? 413 : 400;
    } catch (...) {
    }
  }
};

class GuardedSocket : public asio::ip::tcp::socket {
 public:
  // A socket moved from keeps its context, so each accepting slot hands all its connections to
  // the same serving thread.
  explicit GuardedSocket(asio::io_context& io)
      : asio::ip::tcp::socket(guard_detail::ContextFor(io)) {}
  GuardedSocket(GuardedSocket&&) = default;
  GuardedSocket& operator=(GuardedSocket&&) = default;

  void shutdown(shutdown_type what, asio::error_code& ec) {
    if (int status = std::exchange(guard_detail::t_refusal, 0)) Refuse(status);
    asio::ip::tcp::socket::shutdown(what, ec);
  }

 private:
  void Refuse(int status) {
    std::string_view body = status == 413 ? std::string_view(
                                                "{\"code\":413,\"reason\":\"REQUEST_TOO_LARGE\","
                                                "\"message\":\"request body too large\","
                                                "\"metadata\":{}}")
                                          : std::string_view("400 Bad Request");
    std::string reply = status == 413 ? "HTTP/1.1 413 Request Entity Too Large\r\n"
                                        "Content-Type: application/json\r\n"
                                      : "HTTP/1.1 400 Bad Request\r\n"
                                        "Content-Type: text/plain; charset=utf-8\r\n";
    reply += "Connection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    reply += body;
    int fd = native_handle();
    // Best effort and never blocking: the connection is closed right after.
    (void)::send(fd, reply.data(), reply.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    // What the client already sent is read away, so that the close does not reset the
    // connection before the answer is read.
    char sink[16 * 1024];
    for (int i = 0; i < 64; ++i) {
      if (::recv(fd, sink, sizeof sink, MSG_DONTWAIT) <= 0) break;
    }
  }
};

}  // namespace lr::http
