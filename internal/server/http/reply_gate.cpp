/*
 * Counts free places under a mutex and queues the starts that find none.
 */
#include "internal/server/http/reply_gate.h"

#include <utility>

namespace lr::http {

void ReplyGate::Run(std::function<void()> start) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (free_ == 0) {
      line_.push_back(std::move(start));
      return;
    }
    --free_;
    ++busy_;
  }
  start();
}

void ReplyGate::Leave() {
  std::function<void()> next;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (line_.empty()) {
      ++free_;
      --busy_;
      return;
    }
    // The place passes straight on, so free_ and busy_ stay as they are.
    next = std::move(line_.front());
    line_.pop_front();
  }
  // Runs unlocked: start may itself call Leave, which takes mu_ again.
  next();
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
