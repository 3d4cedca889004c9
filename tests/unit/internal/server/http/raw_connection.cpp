/*
 * Keeps one loopback socket open across calls and gathers all it receives in one growing buffer.
 * ReadUntil and ReadToClose each fix a deadline and call ReadSome with the time left, until the
 * text is there, the peer has closed or time is up. The buffer is never emptied, so ReadUntil also
 * matches text that came before the call.
 */
#include "tests/unit/internal/server/http/raw_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/unit/internal/server/http/raw_client.h"
#include "tests/unit/support/wait.h"

namespace lr::httptest {

RawConnection::RawConnection(uint16_t port) {
  const int fd = ConnectLoopback(port);
  // fd_ stays -1, so connected() is false and Send and ReadSome fail at once.
  if (fd < 0) return;
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // A server that stops reading fails the send instead of hanging the test.
  const timeval limit{lr::testing::kWaitLimit.count(), 0};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  fd_ = fd;
}

RawConnection::~RawConnection() {
  Close();
}

void RawConnection::Close() {
  if (fd_ >= 0) ::close(fd_);
  // Resetting the descriptor makes a second Close, or the destructor after it, do nothing.
  fd_ = -1;
}

bool RawConnection::Send(std::string_view bytes) {
  while (fd_ >= 0 && !bytes.empty()) {
    // send may take only part of the bytes, hence the loop over the rest.
    ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return fd_ >= 0;
}

bool RawConnection::ReadSome(std::chrono::milliseconds limit) {
  if (fd_ < 0 || closed_by_peer_) return false;
  pollfd p{fd_, POLLIN, 0};
  // A quiet wait counts as true: the connection is still open, and the caller's own deadline
  // decides when to give up.
  if (::poll(&p, 1, static_cast<int>(limit.count())) <= 0) return true;
  char buf[16384];
  ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
  if (n <= 0) {
    closed_by_peer_ = true;
    return false;
  }
  received_.append(buf, static_cast<size_t>(n));
  return true;
}

bool RawConnection::ReadUntil(std::string_view text, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (received_.find(text) == std::string::npos) {
    // Rounded down, so less than a whole millisecond left counts as time up.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !ReadSome(left)) return received_.find(text) != std::string::npos;
  }
  return true;
}

bool RawConnection::ReadToClose(std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!closed_by_peer_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    ReadSome(left);
  }
  return true;
}

}  // namespace lr::httptest
