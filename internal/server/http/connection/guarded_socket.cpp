#include "internal/server/http/connection/guarded_socket.h"

#include <sys/socket.h>

#include <string_view>

#include "internal/server/http/connection/parser_refusal.h"
#include "internal/server/http/connection/socket_spread.h"
#include "internal/server/transport/body_spool.h"

namespace lr::http {

GuardedSocket::GuardedSocket(asio::io_context& io)
    : Base(SocketSpread::ContextFor(io)), terms_(SocketSpread::Terms()) {}

GuardedSocket::GuardedSocket(GuardedSocket&& other) noexcept
    : Base(std::move(other)), terms_(other.terms_), filter_(std::move(other.filter_)) {
  pending_.swap(other.pending_);
  unfed_.swap(other.unfed_);
}

GuardedSocket& GuardedSocket::operator=(GuardedSocket&& other) noexcept {
  Base::operator=(std::move(other));
  terms_ = other.terms_;
  filter_ = std::move(other.filter_);
  pending_.swap(other.pending_);
  unfed_.swap(other.unfed_);
  return *this;
}

void GuardedSocket::shutdown(shutdown_type what, asio::error_code& ec) {
  if (int status = ThreadRefusal::Take()) {
    // The parser failed on what the filter handed it after a refusal of its own.
    WriteRefusal(native_handle(), filter_ && filter_->refusal() ? filter_->refusal() : status,
                 filter_ ? std::string_view(filter_->target()) : std::string_view());
  }
  if (filter_ && filter_->stopped()) DrainUnread(native_handle());
  Base::shutdown(what, ec);
}

void GuardedSocket::MakeFilter() {
  asio::error_code ec;
  auto remote = remote_endpoint(ec);
  auto local = local_endpoint(ec);
  filter_ = std::make_unique<BodyFilter>(terms_->policy, SpoolKey(remote, local), terms_->memory);
}

void GuardedSocket::Take(const char* data, std::size_t n) {
  std::size_t used = filter_->Feed(data, n, &pending_);
  if (used < n) unfed_.append(data + used, n - used);
}

void GuardedSocket::SendContinue() {
  if (!filter_->TakeContinue()) return;
  static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
  (void)::send(native_handle(), kContinue.data(), kContinue.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

std::size_t GuardedSocket::Deliver(asio::mutable_buffer buffer) {
  std::size_t n = asio::buffer_copy(buffer, asio::buffer(pending_));
  pending_.erase(0, n);
  return n;
}

}  // namespace lr::http
