/*
 * A thread-local pointer, set by the constructor and cleared by the destructor, is how the static
 * calls find the spread. Spreads do not nest: the destructor leaves null, not an earlier spread.
 */
#include "internal/server/http/connection/socket_spread.h"

namespace lr::http {

namespace {
thread_local SocketSpread* t_spread = nullptr;
}  // namespace

SocketSpread::SocketSpread(const std::vector<asio::io_context*>& contexts, const FilterTerms* terms)
    : contexts_(contexts), terms_(terms) {
  t_spread = this;
}

SocketSpread::~SocketSpread() {
  t_spread = nullptr;
}

asio::io_context& SocketSpread::ContextFor(asio::io_context& given) {
  SocketSpread* s = t_spread;
  if (s == nullptr || s->contexts_.empty()) return given;
  // With three contexts, successive sockets get 0, 1, 2, then 0 again.
  return *s->contexts_[s->next_++ % s->contexts_.size()];
}

std::shared_ptr<const FilterTerms> SocketSpread::Terms() {
  SocketSpread* s = t_spread;
  if (s == nullptr || s->terms_ == nullptr) return nullptr;
  return std::make_shared<FilterTerms>(*s->terms_);
}

}  // namespace lr::http
