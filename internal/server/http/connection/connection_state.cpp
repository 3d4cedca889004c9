/*
 * Hands out serving contexts in turn and lets a listener's context carry a pointer to the state
 * its sockets take theirs from. CarryState must come before CarriedState can find anything, and
 * Serve before ContextFor spreads; without contexts ContextFor gives back the one it got.
 */
#include "internal/server/http/connection/connection_state.h"

#include <utility>

namespace lr::http {

namespace {

// Only points at the state, which must outlive every lookup through the context.
class CarriedStateService : public asio::execution_context::service {
 public:
  inline static asio::execution_context::id id;

  // Without a state only for the library's lookup, which makes what it does not find.
  explicit CarriedStateService(asio::execution_context& context, ConnectionState* state = nullptr)
      : service(context), state_(state) {}
  ConnectionState* state() const { return state_; }

 private:
  void shutdown() override {}

  ConnectionState* state_;
};

}  // namespace

ConnectionState::ConnectionState(uint64_t body_budget) : body_budget_(body_budget) {}

void ConnectionState::Serve(std::vector<asio::io_context*> contexts,
                            std::optional<FilterTerms> terms) {
  contexts_ = std::move(contexts);
  terms_ = std::move(terms);
  next_ = 0;
  refusals_.Serve(contexts_);
}

void ConnectionState::Unserve() {
  refusals_.Serve({});
  contexts_.clear();
}

asio::io_context& ConnectionState::ContextFor(asio::io_context& given) {
  if (contexts_.empty()) return given;
  // Relaxed order suffices, since the counter only picks a slot. With 3 contexts, counts 0, 1, 2,
  // 3 give slots 0, 1, 2, 0.
  return *contexts_[next_.fetch_add(1, std::memory_order_relaxed) % contexts_.size()];
}

void CarryState(asio::io_context& listener, ConnectionState& state) {
  asio::make_service<CarriedStateService>(listener, &state);
}

ConnectionState* CarriedState(asio::io_context& context) {
  if (!asio::has_service<CarriedStateService>(context)) return nullptr;
  return asio::use_service<CarriedStateService>(context).state();
}

}  // namespace lr::http
