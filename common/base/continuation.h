// Work that ends on another thread (a count's commit) hands its outcome to a continuation
// instead of blocking its caller: a request's serving thread goes on with its other connections
// meanwhile. The continuation runs where the request goes on, on its serving thread (see
// Transport::resume), so what follows the wait sees the same thread as what came before it.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"

namespace lr {

// Takes the outcome of work that may end later, once.
template <class T>
using Then = std::function<void(Result<T>)>;
using ThenError = std::function<void(Error)>;

// Runs fn where the request of ctx goes on: posted to its serving thread, or here when ctx
// belongs to no request (or its server posts nothing).
inline void Resume(const Ctx& ctx, std::function<void()> fn) {
  const Transport* t = ctx.transport();
  if (t != nullptr && t->resume) return t->resume(std::move(fn));
  fn();
}

// Starts work that answers through a continuation and blocks until it has: for callers that have
// nothing else to do meanwhile (tools, tests). Never on a serving thread with a request's
// context, whose continuation would wait for this very thread.
template <class R, class Start>
R Await(Start&& start) {
  struct Slot {
    std::mutex mu;
    std::condition_variable cv;
    std::optional<R> value;
  };
  auto slot = std::make_shared<Slot>();
  std::forward<Start>(start)([slot](R r) {
    std::lock_guard<std::mutex> lock(slot->mu);
    slot->value.emplace(std::move(r));
    slot->cv.notify_one();
  });
  std::unique_lock<std::mutex> lock(slot->mu);
  slot->cv.wait(lock, [&] { return slot->value.has_value(); });
  return std::move(*slot->value);
}

}  // namespace lr
