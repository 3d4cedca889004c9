// Clear answers for requests the connection library refuses while parsing. The library closes
// such a connection without a word (a body over the size limit, a malformed request); its log
// call names the cause just before it shuts the socket down on the same thread, so the logger
// notes the answer and the socket writes it before the shutdown.
//
// The socket type also decides which thread serves a connection: while the server is built, the
// sockets it accepts into are spread over the serving threads' contexts, so every connection is
// read, served and answered on one thread of its own and no request changes threads.
//
// The socket also hands what it reads to a BodyFilter (see body_filter.h), which checks every
// head, keeps bodies within the memory budget and streams the others to files: the request
// parser then reads the filter's output. A refusal the filter makes is answered in the same way
// as the parser's own.
//
// Included only by the server's implementation file: it pulls in the networking headers.
#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <restinio/asio_include.hpp>

#include "internal/server/http/body_filter.h"

namespace lr::http {

namespace guard_detail {
// The status to answer on the next socket shut-down of this thread; 0 for none.
inline thread_local int t_refusal = 0;

// Set by the thread that builds a server: the contexts its accepting sockets go to, in turn.
inline thread_local const std::vector<asio::io_context*>* t_spread = nullptr;
inline thread_local std::size_t t_next = 0;
// Set by the thread that builds a server: what the connections' filters are made from.
inline thread_local const FilterTerms* t_terms = nullptr;

inline asio::io_context& ContextFor(asio::io_context& given) {
  if (t_spread == nullptr || t_spread->empty()) return given;
  return *(*t_spread)[t_next++ % t_spread->size()];
}
}  // namespace guard_detail

// Spreads the sockets made on this thread over the contexts while it lives.
// The sockets also get the filter's terms (null: the parser reads the socket itself).
class SocketSpread {
 public:
  SocketSpread(const std::vector<asio::io_context*>& contexts, const FilterTerms* terms) {
    guard_detail::t_spread = &contexts;
    guard_detail::t_next = 0;
    guard_detail::t_terms = terms;
  }
  ~SocketSpread() {
    guard_detail::t_spread = nullptr;
    guard_detail::t_terms = nullptr;
  }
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
  using Base = asio::ip::tcp::socket;

 public:
  // A socket moved from keeps its context, so each accepting slot hands all its connections to
  // the same serving thread.
  explicit GuardedSocket(asio::io_context& io)
      : Base(guard_detail::ContextFor(io)),
        terms_(guard_detail::t_terms ? std::make_shared<FilterTerms>(*guard_detail::t_terms)
                                     : nullptr) {}
  // The accepting slot keeps its terms for the next connection; the reading state is the
  // connection's own.
  GuardedSocket(GuardedSocket&& other) noexcept
      : Base(std::move(other)), terms_(other.terms_), filter_(std::move(other.filter_)) {
    pending_.swap(other.pending_);
    unfed_.swap(other.unfed_);
  }
  GuardedSocket& operator=(GuardedSocket&& other) noexcept {
    Base::operator=(std::move(other));
    terms_ = other.terms_;
    filter_ = std::move(other.filter_);
    pending_.swap(other.pending_);
    unfed_.swap(other.unfed_);
    return *this;
  }

  void shutdown(shutdown_type what, asio::error_code& ec) {
    if (int status = std::exchange(guard_detail::t_refusal, 0)) {
      // The parser failed on what the filter handed it after a refusal of its own.
      Refuse(filter_ && filter_->refusal() ? filter_->refusal() : status);
    }
    if (filter_ && filter_->stopped()) Drain();
    Base::shutdown(what, ec);
  }

  // The request parser's reads. With filter terms, the bytes go through the filter first.
  template <class Buffer, class Handler>
  void async_read_some(const Buffer& buffer, Handler&& handler) {
    if (!terms_) {
      Base::async_read_some(buffer, std::forward<Handler>(handler));
      return;
    }
    if (!filter_) {
      asio::error_code ec;
      auto remote = remote_endpoint(ec);
      auto local = local_endpoint(ec);
      filter_ = std::make_unique<BodyFilter>(terms_->policy, SpoolKey(remote, local),
                                             terms_->memory);
    }
    ReadFiltered(asio::mutable_buffer(buffer),
                 std::decay_t<Handler>(std::forward<Handler>(handler)));
  }

 private:
  static constexpr std::size_t kReadChunk = 64 * 1024;

  template <class Handler>
  void ReadFiltered(asio::mutable_buffer buffer, Handler handler) {
    if (pending_.empty()) {
      // The parser asks for more, so it has read all it was given.
      filter_->ParserCaughtUp();
      if (!unfed_.empty()) {
        std::string rest = std::move(unfed_);
        unfed_.clear();
        Take(rest.data(), rest.size());
      }
    }
    if (!pending_.empty()) {
      std::size_t n = Deliver(buffer);
      asio::post(get_executor(),
                 [h = std::move(handler), n]() mutable { h(asio::error_code(), n); });
      return;
    }
    if (filter_->stopped()) {
      // Nothing more is read from a refused connection; it closes after the reply.
      asio::post(get_executor(),
                 [h = std::move(handler)]() mutable { h(asio::error::operation_aborted, 0); });
      return;
    }
    SendContinue();
    if (filter_->between_requests() && unfed_.empty()) {
      // Read straight into the parser's buffer: requests without a body are handed on where
      // they lie, and only what follows them goes through the filter.
      Base::async_read_some(buffer, [this, buffer, h = std::move(handler)](
                                        const asio::error_code& ec, std::size_t n) mutable {
        if (ec) {
          h(ec, 0);
          return;
        }
        char* at = static_cast<char*>(buffer.data());
        const std::size_t passed = filter_->PassThrough(at, n);
        if (passed < n) {
          std::string rest(at + passed, n - passed);
          Take(rest.data(), rest.size());
        }
        const std::size_t given = passed + Deliver(buffer + passed);
        if (given > 0) {
          h(asio::error_code(), given);
        } else if (filter_->stopped()) {
          h(asio::error::operation_aborted, 0);
        } else {
          ReadFiltered(buffer, std::move(h));
        }
      });
      return;
    }
    if (!chunk_) chunk_ = std::make_unique<char[]>(kReadChunk);
    Base::async_read_some(
        asio::buffer(chunk_.get(), kReadChunk),
        [this, buffer, h = std::move(handler)](const asio::error_code& ec, std::size_t n) mutable {
          if (ec) {
            h(ec, 0);
            return;
          }
          Take(chunk_.get(), n);
          if (!pending_.empty()) {
            h(asio::error_code(), Deliver(buffer));
          } else if (filter_->stopped()) {
            h(asio::error::operation_aborted, 0);
          } else {
            ReadFiltered(buffer, std::move(h));
          }
        });
  }

  // Feeds bytes to the filter; what it does not take yet waits for the next read.
  void Take(const char* data, std::size_t n) {
    std::size_t used = filter_->Feed(data, n, &pending_);
    if (used < n) unfed_.append(data + used, n - used);
  }

  // Before the socket is read for a parser that has all it was given: the parser reads again
  // only after the previous reply went out, so nothing else writes now.
  void SendContinue() {
    if (!filter_->TakeContinue()) return;
    static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
    (void)::send(native_handle(), kContinue.data(), kContinue.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  }

  std::size_t Deliver(asio::mutable_buffer buffer) {
    std::size_t n = asio::buffer_copy(buffer, asio::buffer(pending_));
    pending_.erase(0, n);
    return n;
  }

  // What the client already sent of a refused body is read away unseen, so that the close does
  // not reset the connection before the answer is read.
  void Drain() {
    char sink[16 * 1024];
    for (int i = 0; i < 64; ++i) {
      if (::recv(native_handle(), sink, sizeof sink, MSG_DONTWAIT) <= 0) break;
    }
  }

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
    Drain();
  }

  std::shared_ptr<const FilterTerms> terms_;
  std::unique_ptr<BodyFilter> filter_;
  std::string pending_;  // the filter's output not yet read by the parser
  std::string unfed_;    // bytes read but not yet taken by the filter
  std::unique_ptr<char[]> chunk_;
};

}  // namespace lr::http
