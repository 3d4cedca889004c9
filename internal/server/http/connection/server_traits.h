// The connection library's traits for the server, and its logger.
//
// The library's accepting loop is replaced for these traits (see accept_retry.cpp): its own
// stops an accepting socket for good at the first failed accept. The replacement is declared
// here, with the traits, so that every file that can make the library's acceptor for them sees
// it first.
//
// Included only by the server's implementation files: it pulls in the networking headers.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

#include <restinio/all.hpp>

#include "internal/server/http/connection/accept_retry.h"
#include "internal/server/http/connection/guarded_socket.h"
#include "internal/server/http/connection/parser_refusal.h"

namespace lr::http {

// The refusals' logger, and the listener's answer to failed accepts (none: retried silently).
class ServerLogger : public RefusalLogger {
 public:
  ServerLogger() = default;
  // board: where the refusals are noted (null: nowhere).
  explicit ServerLogger(std::shared_ptr<AcceptRetry> accept_retry, RefusalBoard* board = nullptr)
      : RefusalLogger(board), accept_retry_(std::move(accept_retry)) {}

  AcceptRetry* accept_retry() const { return accept_retry_.get(); }

 private:
  std::shared_ptr<AcceptRetry> accept_retry_;
};

// A connection lives on one serving thread, which alone runs its handlers: no strand needed.
struct ServerTraits : restinio::traits_t<restinio::asio_timer_manager_t, ServerLogger,
                                         restinio::default_request_handler_t,
                                         restinio::noop_strand_t, GuardedSocket> {};

}  // namespace lr::http

// Accepts again after a failed accept instead of leaving the accepting socket idle.
template <>
void restinio::impl::acceptor_t<lr::http::ServerTraits>::call_accept_now(
    std::size_t index) noexcept;
