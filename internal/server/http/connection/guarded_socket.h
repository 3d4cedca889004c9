// The socket type of the server's connections. It takes its serving context and its filter
// terms from the server's connection state, which the listener's context it is made on carries
// (see connection_state.h), hands what it reads to a BodyFilter (see body_filter.h), which
// checks every head, keeps bodies within the memory budget and streams the others to files, so
// that the request parser reads the filter's output; it holds a streamed body until the
// handler of its request takes it; and it answers a refusal, the parser's own (see
// parser_refusal.h) or the filter's, before the library shuts it down.
//
// The library calls async_read_some and shutdown on this type by name: these hide the base
// socket's own.
//
// Included only by the server's implementation files: it pulls in the networking headers.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <restinio/asio_include.hpp>

#include "internal/server/http/connection/body_filter.h"
#include "internal/server/transport/body_spool.h"

namespace lr::http {

class ConnectionState;

class GuardedSocket : public asio::ip::tcp::socket {
  using Base = asio::ip::tcp::socket;

 public:
  // A socket moved from keeps its context, so each accepting slot hands all its connections to
  // the same serving thread.
  explicit GuardedSocket(asio::io_context& io);
  // The accepting slot keeps its terms for the next connection; the reading state is the
  // connection's own.
  GuardedSocket(GuardedSocket&& other) noexcept;
  GuardedSocket& operator=(GuardedSocket&& other) noexcept;

  void shutdown(shutdown_type what, asio::error_code& ec);

  // The serving context of the connection; null when the socket was made outside a server.
  asio::io_context* serving_context() const { return serving_; }
  // The streamed body of the request the parser has begun to read, once; none when that
  // request's body was read as usual. Taken by the request's handler, which the library runs
  // before it reads on.
  std::optional<SpoolOutcome> TakeBodyOutcome() { return std::exchange(ready_, std::nullopt); }

  // The request parser's reads. With filter terms, the bytes go through the filter first.
  template <class Buffer, class Handler>
  void async_read_some(const Buffer& buffer, Handler&& handler) {
    if (!terms_) {
      Base::async_read_some(buffer, std::forward<Handler>(handler));
      return;
    }
    if (!filter_) MakeFilter();
    ReadFiltered(asio::mutable_buffer(buffer),
                 std::decay_t<Handler>(std::forward<Handler>(handler)));
  }

 private:
  static constexpr std::size_t kReadChunk = 64 * 1024;

  // Where a socket made on a context lives: the state the context carries (null for none) and
  // the serving context it picks.
  struct Placement {
    ConnectionState* state;
    asio::io_context* context;
  };
  static Placement PlaceOn(asio::io_context& given);
  explicit GuardedSocket(Placement place);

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
      std::size_t n = Deliver(buffer, false);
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
        const std::size_t given = passed + Deliver(buffer + passed, passed > 0);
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
            h(asio::error_code(), Deliver(buffer, false));
          } else if (filter_->stopped()) {
            h(asio::error::operation_aborted, 0);
          } else {
            ReadFiltered(buffer, std::move(h));
          }
        });
  }

  void MakeFilter();
  // Feeds bytes to the filter (only once the parser has read all it was given before); what it
  // does not take yet waits for the next read.
  void Take(const char* data, std::size_t n);
  // Before the socket is read for a parser that has all it was given: the parser reads again
  // only after the previous reply went out, so nothing else writes now.
  void SendContinue();
  // Hands the parser what the filter made. A rewritten head is handed only once the parser has
  // read every request before it (preceded: the buffer already holds some), and its body is
  // then ready for the handler: the library runs each request's handler before it reads on.
  std::size_t Deliver(asio::mutable_buffer buffer, bool preceded);

  ConnectionState* state_ = nullptr;  // null: made outside a server
  asio::io_context* serving_ = nullptr;
  const FilterTerms* terms_ = nullptr;  // the state's; null: unfiltered
  std::unique_ptr<BodyFilter> filter_;
  std::string pending_;  // the filter's output not yet read by the parser
  std::string unfed_;    // bytes read but not yet taken by the filter
  std::unique_ptr<char[]> chunk_;
  std::optional<SpoolOutcome> waiting_;  // the body of the rewritten head in pending_
  std::size_t waiting_at_ = 0;           // where in pending_ that head starts
  std::optional<SpoolOutcome> ready_;    // the body of the request the parser reads now
};

}  // namespace lr::http
