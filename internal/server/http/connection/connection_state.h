// What the server's connections share, in one object the server owns: the serving contexts
// its sockets are spread over, so that every connection is read, served and answered on one
// thread of its own; the terms of their body filters, with the memory budget of the bodies
// read whole; the refusals the library's log tells of; and the threads that decode long
// bodies. Two servers in one process share none of it.
//
// The library makes its accepting sockets in the server's constructor from nothing but the
// listener's context, so that context carries the state to them (see CarryState).
//
// Included only by the server's implementation files: it pulls in the networking headers.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <restinio/asio_include.hpp>

#include "internal/server/http/connection/body_budget.h"
#include "internal/server/http/connection/body_filter.h"
#include "internal/server/http/connection/decode_threads.h"
#include "internal/server/http/connection/parser_refusal.h"

namespace lr::http {

class ConnectionState {
 public:
  // body_budget: the memory of the bodies read whole, in bytes.
  explicit ConnectionState(uint64_t body_budget = MachineBodyBudget());
  ConnectionState(const ConnectionState&) = delete;
  ConnectionState& operator=(const ConnectionState&) = delete;

  // Before the library makes the server's sockets, while none of the contexts runs: the sockets
  // are spread over contexts in turn (none: each stays on the context it is made on), and
  // filtered with terms (none: the parser reads them itself). Refusals are noted for these
  // contexts.
  void Serve(std::vector<asio::io_context*> contexts, std::optional<FilterTerms> terms);
  // Once the contexts are gone.
  void Unserve();

  // The context for a socket the library makes on given: the next of the spread, in turn.
  asio::io_context& ContextFor(asio::io_context& given);
  // The filter terms of the sockets; null for none.
  const FilterTerms* terms() const { return terms_ ? &*terms_ : nullptr; }

  BodyBudget& body_budget() { return body_budget_; }
  RefusalBoard& refusals() { return refusals_; }
  DecodeThreads& decode_threads() { return decode_threads_; }

 private:
  BodyBudget body_budget_;
  DecodeThreads decode_threads_;
  RefusalBoard refusals_;
  std::vector<asio::io_context*> contexts_;
  std::optional<FilterTerms> terms_;
  std::atomic<std::size_t> next_{0};
};

// The library makes its sockets from nothing but a context: the listener's context carries the
// state to them, as a service of that context.
void CarryState(asio::io_context& listener, ConnectionState& state);
// The state a socket made on context takes; null for a context that carries none.
ConnectionState* CarriedState(asio::io_context& context);

}  // namespace lr::http
