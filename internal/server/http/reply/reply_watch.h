// Ends a reply whose client stops reading it. A client that asks for a large reply and never
// reads it would hold the reply (its file, its share of the disk budget, its connection) for as
// long as the connection's write limit allows; a reply that makes no progress for the stall
// limit is dropped instead, its connection shut, so that what it holds is freed at once. A
// reply that goes on, however slowly, is left to finish.
//
// Included only by the server's implementation files: it pulls in the networking headers.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include <restinio/asio_include.hpp>

#include "internal/server/http/connection/client_socket.h"

namespace lr::http {

class ReplyWatch : public std::enable_shared_from_this<ReplyWatch> {
 public:
  // Watches the connection's socket from io, its own thread's context, until End().
  static std::shared_ptr<ReplyWatch> Start(asio::io_context& io, WeakConnection conn,
                                           std::chrono::steady_clock::duration stall_limit);
  ReplyWatch(asio::io_context& io, WeakConnection conn, int fd,
             std::chrono::steady_clock::duration stall_limit);

  // The reply is out, or failed: nothing more to watch. On the connection's thread.
  void End();

 private:
  void Arm();
  void Check();

  asio::steady_timer timer_;
  WeakConnection conn_;
  const int fd_;
  const std::chrono::steady_clock::duration limit_;
  uint64_t acked_ = 0;
  std::chrono::steady_clock::time_point moved_;
  bool ended_ = false;
};

}  // namespace lr::http
