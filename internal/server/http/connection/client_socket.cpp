#include "internal/server/http/connection/client_socket.h"

#include <sys/socket.h>

#include <cerrno>

#include "internal/server/http/connection/server_traits.h"

namespace lr::http {

namespace {

using Connection = restinio::impl::connection_t<ServerTraits>;

// The library keeps a connection's socket private and offers no way to it from a request. An
// explicit instantiation may name a private member (access is not checked there), so this one
// hands out a pointer to it.
template <GuardedSocket Connection::*Member>
struct SocketMember {
  friend GuardedSocket& SocketOf(Connection& c) { return c.*Member; }
};
template struct SocketMember<&Connection::m_socket>;
GuardedSocket& SocketOf(Connection& c);

// The socket of the connection a request came on; null when it has none.
GuardedSocket* RequestSocket(const restinio::request_handle_t& req) {
  if (!req) return nullptr;
  const restinio::impl::connection_handle_t& conn = restinio::impl::access_req_connection(*req);
  if (!conn) return nullptr;
  // Every connection of the server is made by the library for its traits.
  return &SocketOf(static_cast<Connection&>(*conn));
}

}  // namespace

asio::io_context* ServingContextOf(const restinio::request_handle_t& req) {
  GuardedSocket* socket = RequestSocket(req);
  return socket != nullptr ? socket->serving_context() : nullptr;
}

std::optional<SpoolOutcome> TakeBodyOutcome(const restinio::request_handle_t& req) {
  GuardedSocket* socket = RequestSocket(req);
  if (socket == nullptr) return std::nullopt;
  return socket->TakeBodyOutcome();
}

int ClientSocket(const restinio::request_handle_t& req) {
  GuardedSocket* socket = RequestSocket(req);
  return socket != nullptr ? socket->native_handle() : -1;
}

WeakConnection ConnectionOf(const restinio::request_handle_t& req) {
  if (!req) return {};
  return restinio::impl::access_req_connection(*req);
}

int OpenSocket(const WeakConnection& conn) {
  std::shared_ptr<restinio::impl::connection_base_t> held = conn.lock();
  if (!held) return -1;
  GuardedSocket& socket = SocketOf(static_cast<Connection&>(*held));
  return socket.is_open() ? socket.native_handle() : -1;
}

bool ClientGone(int fd) {
  if (fd < 0) return false;
  char byte;
  const ssize_t n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  if (n > 0) return false;
  if (n == 0) return true;
  return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
}

}  // namespace lr::http
