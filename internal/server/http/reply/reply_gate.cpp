/*
 * Counts places under a mutex and keeps the requests beyond them in a first-come line. Leave
 * passes a place straight to the next waiting turn, so while anyone waits no place is free and a
 * newcomer cannot overtake. The turns' functions run outside the lock, since they may call back
 * into the gate.
 */
#include "internal/server/http/reply/reply_gate.h"

#include <utility>

namespace lr::http {

void ReplyGate::Run(std::function<void()> start) {
  Run(Turn{std::move(start), nullptr, nullptr});
}

uint64_t ReplyGate::Run(Turn turn) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (free_ == 0) {
      // Tickets start at 1, which leaves 0 to mean that the turn did not wait.
      line_.emplace_back(++last_ticket_, std::move(turn));
      return last_ticket_;
    }
    --free_;
    ++busy_;
  }
  // A dropped turn keeps no place, so the one just taken is handed on or given back.
  if (!Begin(std::move(turn))) Leave();
  return 0;
}

bool ReplyGate::Withdraw(uint64_t ticket) {
  Turn withdrawn;
  {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = line_.begin();
    while (it != line_.end() && it->first != ticket) ++it;
    if (it == line_.end()) return false;
    withdrawn = std::move(it->second);
    line_.erase(it);
  }
  // Released outside the lock: what the turn holds may take it again.
  withdrawn = Turn{};
  return true;
}

void ReplyGate::Leave() {
  for (;;) {
    Turn next;
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (line_.empty()) {
        ++free_;
        --busy_;
        return;
      }
      next = std::move(line_.front().second);
      line_.pop_front();
    }
    // The place stays taken while it passes on.
    if (Begin(std::move(next))) return;
  }
}

bool ReplyGate::Begin(Turn turn) {
  if (!turn.gone || !turn.gone()) {
    turn.start();
    return true;
  }
  // Moved out first, so that clearing the turn releases start and gone while drop survives to run.
  std::function<void()> drop = std::move(turn.drop);
  turn = Turn{};
  if (drop) drop();
  return false;
}

size_t ReplyGate::Busy() const {
  std::lock_guard<std::mutex> lock(mu_);
  return busy_;
}

size_t ReplyGate::Waiting() const {
  std::lock_guard<std::mutex> lock(mu_);
  return line_.size();
}

}  // namespace lr::http
