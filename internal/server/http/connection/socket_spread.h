// Which thread serves a connection, and what its body filter is made from. While the server is
// built, the sockets it accepts into are spread over the serving threads' contexts, so every
// connection is read, served and answered on one thread of its own and no request changes
// threads.
//
// Included only by the server's implementation files: it pulls in the networking headers.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <restinio/asio_include.hpp>

#include "internal/server/http/connection/body_filter.h"

namespace lr::http {

// In force on the thread that makes it while it lives. The library makes its accepting sockets
// in the server's constructor, on the thread that calls it, and offers no way to hand them
// anything: so the spread in force there is what those sockets take.
class SocketSpread {
 public:
  // terms null: the parser reads the sockets itself.
  SocketSpread(const std::vector<asio::io_context*>& contexts, const FilterTerms* terms);
  ~SocketSpread();
  SocketSpread(const SocketSpread&) = delete;
  SocketSpread& operator=(const SocketSpread&) = delete;

  // The context for a socket the library makes on given: the next of the spread in force on
  // this thread, in turn; given itself without one.
  static asio::io_context& ContextFor(asio::io_context& given);
  // A copy of the filter terms of the spread in force on this thread; null for none.
  static std::shared_ptr<const FilterTerms> Terms();

 private:
  const std::vector<asio::io_context*>& contexts_;
  const FilterTerms* terms_;
  std::size_t next_ = 0;
};

}  // namespace lr::http
