#include "internal/server/http/reply/reply_watch.h"

#include <sys/socket.h>

#include <algorithm>
#include <utility>

#include "internal/server/http/connection/socket_progress.h"

namespace lr::http {

std::shared_ptr<ReplyWatch> ReplyWatch::Start(asio::io_context& io, WeakConnection conn,
                                              std::chrono::steady_clock::duration stall_limit) {
  const int fd = OpenSocket(conn);
  if (fd < 0) return nullptr;
  auto watch = std::make_shared<ReplyWatch>(io, std::move(conn), fd, stall_limit);
  watch->acked_ = AckedBytes(fd).value_or(0);
  watch->Arm();
  return watch;
}

ReplyWatch::ReplyWatch(asio::io_context& io, WeakConnection conn, int fd,
                       std::chrono::steady_clock::duration stall_limit)
    : timer_(io),
      conn_(std::move(conn)),
      fd_(fd),
      limit_(stall_limit),
      moved_(std::chrono::steady_clock::now()) {}

void ReplyWatch::End() {
  ended_ = true;
  timer_.cancel();
}

void ReplyWatch::Arm() {
  // A few looks within the limit: the drop comes at most a quarter of it late.
  const auto tick = std::clamp<std::chrono::steady_clock::duration>(
      limit_ / 4, std::chrono::milliseconds(10), std::chrono::seconds(5));
  timer_.expires_after(tick);
  timer_.async_wait([self = shared_from_this()](const asio::error_code& ec) {
    if (ec || self->ended_) return;
    self->Check();
  });
}

void ReplyWatch::Check() {
  // Closed, or its descriptor another's by now: the reply has ended.
  if (OpenSocket(conn_) != fd_) return;
  const auto now = std::chrono::steady_clock::now();
  const std::optional<uint64_t> acked = AckedBytes(fd_);
  if (!acked || *acked != acked_) {
    acked_ = acked.value_or(acked_);
    moved_ = now;
  } else if (now - moved_ >= limit_) {
    // The pending write fails on the shut socket, and the connection ends with it.
    ::shutdown(fd_, SHUT_RDWR);
    return;
  }
  Arm();
}

}  // namespace lr::http
