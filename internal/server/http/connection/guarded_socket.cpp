/*
 * Stands between the TCP socket and the request parser. Bytes read go through Take into the
 * filter, whose output gathers in pending_, and Deliver copies that into the parser's buffer; what
 * the filter leaves waits in unfed_. A streamed body's outcome moves from waiting_ to ready_ just
 * as its rewritten head is handed over, so the handler finds the body of its own request.
 */
#include "internal/server/http/connection/guarded_socket.h"

#include <sys/socket.h>

#include <algorithm>
#include <string_view>

#include "internal/server/http/connection/connection_state.h"
#include "internal/server/http/connection/parser_refusal.h"

namespace lr::http {

GuardedSocket::Placement GuardedSocket::PlaceOn(asio::io_context& given) {
  ConnectionState* state = CarriedState(given);
  if (state == nullptr) return {nullptr, &given};
  return {state, &state->ContextFor(given)};
}

// Goes through a Placement because ContextFor moves the spread on at each call: one call per
// socket serves both the base and serving_.
GuardedSocket::GuardedSocket(asio::io_context& io) : GuardedSocket(PlaceOn(io)) {}

GuardedSocket::GuardedSocket(Placement place)
    : Base(*place.context),
      state_(place.state),
      serving_(place.state != nullptr ? place.context : nullptr),
      terms_(place.state != nullptr ? place.state->terms() : nullptr) {}

// A moved-from optional still counts as holding a value, so std::exchange is what empties the
// other side. chunk_ is not moved: it is scratch space, made again when needed.
GuardedSocket::GuardedSocket(GuardedSocket&& other) noexcept
    : Base(std::move(other)),
      state_(other.state_),
      serving_(other.serving_),
      terms_(other.terms_),
      filter_(std::move(other.filter_)),
      waiting_(std::exchange(other.waiting_, std::nullopt)),
      waiting_at_(other.waiting_at_),
      ready_(std::exchange(other.ready_, std::nullopt)) {
  pending_.swap(other.pending_);
  unfed_.swap(other.unfed_);
}

GuardedSocket& GuardedSocket::operator=(GuardedSocket&& other) noexcept {
  Base::operator=(std::move(other));
  state_ = other.state_;
  serving_ = other.serving_;
  terms_ = other.terms_;
  filter_ = std::move(other.filter_);
  pending_.swap(other.pending_);
  unfed_.swap(other.unfed_);
  waiting_ = std::exchange(other.waiting_, std::nullopt);
  waiting_at_ = other.waiting_at_;
  ready_ = std::exchange(other.ready_, std::nullopt);
  return *this;
}

void GuardedSocket::shutdown(shutdown_type what, asio::error_code& ec) {
  // serving_ is set only together with state_, so the state is there to ask.
  const int status = serving_ != nullptr ? state_->refusals().Take(*serving_) : 0;
  if (status != 0) {
    // The parser failed on what the filter handed it after a refusal of its own.
    WriteRefusal(native_handle(), filter_ && filter_->refusal() ? filter_->refusal() : status,
                 filter_ ? std::string_view(filter_->target()) : std::string_view());
  }
  if (filter_ && filter_->stopped()) DrainUnread(native_handle());
  Base::shutdown(what, ec);
}

void GuardedSocket::MakeFilter() {
  filter_ = std::make_unique<BodyFilter>(terms_->policy, terms_->memory);
}

void GuardedSocket::Take(const char* data, std::size_t n) {
  std::size_t used = filter_->Feed(data, n, &pending_);
  // ReadFiltered moves unfed_ out before feeding it here, so data never points into the string
  // being appended to.
  if (used < n) unfed_.append(data + used, n - used);
  if (std::optional<KeptBody> kept = filter_->TakeKept()) {
    // Its head is the last thing the filter appended.
    waiting_ = std::move(kept->outcome);
    // With 500 bytes pending and a head of 200, the head starts at 300. The min keeps the
    // subtraction from wrapping.
    waiting_at_ = pending_.size() - std::min(kept->head_size, pending_.size());
  }
}

void GuardedSocket::SendContinue() {
  if (!filter_->TakeContinue()) return;
  static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
  (void)::send(native_handle(), kContinue.data(), kContinue.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

std::size_t GuardedSocket::Deliver(asio::mutable_buffer buffer, bool preceded) {
  std::size_t upto = pending_.size();
  if (waiting_) {
    if (waiting_at_ > 0) {
      // Stops short of the head: with it at 300 and a buffer of 128, this call copies 128 and
      // leaves waiting_at_ at 172.
      upto = waiting_at_;
    } else if (preceded) {
      // Nothing is consumed, so the head stays at the front of pending_ for the parser's next
      // read.
      return 0;
    } else {
      ready_ = std::exchange(waiting_, std::nullopt);
    }
  }
  std::size_t n = asio::buffer_copy(buffer, asio::buffer(pending_.data(), upto));
  pending_.erase(0, n);
  // n is at most waiting_at_ here, because upto was capped to it.
  if (waiting_) waiting_at_ -= n;
  return n;
}

}  // namespace lr::http
