/*
 * Carries a refusal from the log call that reveals it to the socket that answers it. RefusalInLog
 * turns the log text into a status, the board keeps that status per serving context, and
 * WriteRefusal sends a complete reply by hand, then drains the input.
 */
#include "internal/server/http/connection/parser_refusal.h"

#include <sys/socket.h>

#include <utility>

#include "internal/server/transport/operator_reply.h"

namespace lr::http {

void RefusalBoard::Serve(const std::vector<asio::io_context*>& contexts) {
  slots_.clear();
  for (asio::io_context* c : contexts) slots_.push_back({c, 0});
}

void RefusalBoard::Note(int status) {
  for (Slot& slot : slots_) {
    // The log call names no connection, so the thread it runs on is what identifies the slot.
    if (slot.context->get_executor().running_in_this_thread()) {
      slot.status = status;
      return;
    }
  }
}

int RefusalBoard::Take(const asio::io_context& context) {
  for (Slot& slot : slots_) {
    // Reading also resets the slot, so one refusal is answered once and cannot leak into a later
    // shutdown on the same context.
    if (slot.context == &context) return std::exchange(slot.status, 0);
  }
  return 0;
}

int RefusalInLog(std::string_view line) {
  if (line.find("parser error") == std::string_view::npos) return 0;
  // The header and body callbacks fail only when the body is over the limit.
  const bool too_large = line.find("HPE_CB_headers_complete") != std::string_view::npos ||
                         line.find("HPE_CB_body") != std::string_view::npos;
  return too_large ? 413 : 400;
}

void WriteRefusal(int fd, int status, std::string_view target) {
  std::string_view body;
  std::string reply;
  if (status == 413) {
    body =
        "{\"code\":413,\"reason\":\"REQUEST_TOO_LARGE\",\"message\":\"request body too large\","
        "\"metadata\":{}}";
    reply = "HTTP/1.1 413 Request Entity Too Large\r\nContent-Type: application/json\r\n";
  } else if (status == 501) {
    body = "501 Not Implemented";
    reply = "HTTP/1.1 501 Not Implemented\r\nContent-Type: text/plain; charset=utf-8\r\n";
  } else {
    // Any status other than 413 and 501 is answered as 400.
    body = "400 Bad Request";
    reply = "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain; charset=utf-8\r\n";
  }
  if (IsOperatorPath(target)) reply += kOperatorHeadLines;
  reply += "Connection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  reply += body;
  // Best effort and never blocking: the connection is closed right after.
  (void)::send(fd, reply.data(), reply.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  DrainUnread(fd);
}

void DrainUnread(int fd) {
  char sink[16 * 1024];
  // At most 64 reads of 16 KiB, 1 MiB in all, so a client that keeps sending cannot hold the
  // serving thread.
  for (int i = 0; i < 64; ++i) {
    if (::recv(fd, sink, sizeof sink, MSG_DONTWAIT) <= 0) break;
  }
}

}  // namespace lr::http
