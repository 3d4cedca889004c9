// Whether the client of a request is still there. A request that waits for its turn (see
// ReplyGate) is not read past by its connection, which so learns of a client that hung up only
// when it writes the reply; the socket itself tells at once.
//
// Included only by the server's implementation files: it pulls in the networking headers.
#pragma once

#include <memory>
#include <optional>

#include <restinio/request_handler.hpp>

#include "internal/server/transport/body_spool.h"

namespace lr::http {

// The connection a request of the server came on, held weakly.
using WeakConnection = std::weak_ptr<restinio::impl::connection_base_t>;
WeakConnection ConnectionOf(const restinio::request_handle_t& req);
// The descriptor of that connection while it lives and its socket is open; -1 otherwise. Asked
// on the connection's own thread, which alone closes it, the answer holds until that thread
// goes on.
int OpenSocket(const WeakConnection& conn);

// The descriptor of the connection a request of the server came on; -1 when it has none. Valid
// while the request holds its connection, that is until its answer is made.
int ClientSocket(const restinio::request_handle_t& req);

// The serving context of the connection a request of the server came on; null when it has none
// or its socket was made outside a server. Asked while the request holds its connection.
asio::io_context* ServingContextOf(const restinio::request_handle_t& req);

// The streamed body of the request, once (see GuardedSocket::TakeBodyOutcome); none when its
// body was read as usual. Asked by the request's handler, before it returns.
std::optional<SpoolOutcome> TakeBodyOutcome(const restinio::request_handle_t& req);

// True when the client closed or reset the connection: nothing written reaches it any more. A
// client that only shut its sending side down counts as gone too, as it does for the library
// when it reads. False for -1 and while bytes are still to be read.
bool ClientGone(int fd);

}  // namespace lr::http
