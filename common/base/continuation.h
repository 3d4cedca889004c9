// Work that ends on another thread (a count's commit) hands its outcome to a continuation
// instead of blocking its caller: a request's serving thread goes on with its other connections
// meanwhile. A continuation made for a request (with its context) goes on on that request's
// serving thread, wherever the work ended, so what follows the wait sees the same thread as what
// came before it; the work itself just calls it where it ends.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"

namespace lr {

template <class T>
struct OutcomeOf {
  using type = Result<T>;
};
template <>
struct OutcomeOf<void> {
  using type = Error;
};
// What a continuation of T takes: the value or the failure; for void the failure alone.
template <class T>
using Outcome = typename OutcomeOf<T>::type;

// What a continuation dropped without being called gets instead: the 500 of an operation that
// never answered.
inline Error Unanswered() {
  return Error::Status(500, "UNKNOWN", "unknown request error");
}

template <class T>
class Then;

// A request's serving thread, as its continuations see it. The HTTP server owns one per thread
// and hands it down with the request (Transport::serving_thread).
class ServingThread {
 public:
  virtual ~ServingThread() = default;
  // Runs step on that thread with no failure: here when this is that thread, else posted. A
  // step that cannot be posted is dropped (and so gets its failure instead, where it is).
  virtual void Run(Then<void> step) const = 0;
};

// Takes the outcome of work that may end later, once. Move-only: calling it spends it, so a
// second call does nothing; dropping it unspent calls it with Unanswered(), so whoever holds the
// last piece of a request answers it. Callable through const, as the lambdas holding it are.
template <class T>
class Then {
 public:
  using Outcome = lr::Outcome<T>;

  Then() = default;
  // Runs f where it is called.
  template <class F>
  requires(!std::is_same_v<std::decay_t<F>, Then> && std::is_invocable_v<std::decay_t<F>&, Outcome>)
      Then(F&& f)
      : box_(new Box<std::decay_t<F>>(std::forward<F>(f))) {}  // NOLINT: implicit by design
  // Runs f on the serving thread of ctx's request, wherever it is called; where ctx belongs to
  // no request, where it is called.
  template <class F>
  Then(const Ctx& ctx, F&& f) : Then(std::forward<F>(f)) {
    if (const Transport* t = ctx.transport()) home_ = t->serving_thread;
  }
  Then(Then&& other) noexcept : box_(other.box_.exchange(nullptr)), home_(std::move(other.home_)) {}
  Then& operator=(Then&& other) noexcept {
    if (this != &other) {
      Drop();
      box_.store(other.box_.exchange(nullptr));
      home_ = std::move(other.home_);
    }
    return *this;
  }
  Then(const Then&) = delete;
  Then& operator=(const Then&) = delete;
  ~Then() { Drop(); }

  // Whether it has not been called yet.
  explicit operator bool() const { return box_.load() != nullptr; }

  void operator()(Outcome outcome) const {
    std::unique_ptr<BoxBase> box(box_.exchange(nullptr));
    if (!box) return;  // spent: the first call answered
    if (!home_) return box->Call(std::move(outcome));
    GoHome(std::move(box), std::move(outcome));
  }

 private:
  struct BoxBase {
    virtual ~BoxBase() = default;
    virtual void Call(Outcome outcome) = 0;
  };
  template <class F>
  struct Box final : BoxBase {
    explicit Box(F f) : f(std::move(f)) {}
    void Call(Outcome outcome) override { f(std::move(outcome)); }
    F f;
  };

  void GoHome(std::unique_ptr<BoxBase> box, Outcome outcome) const {
    // A step dropped on the way takes the box with it: what the box holds answers instead.
    home_->Run([box = std::move(box), outcome = std::move(outcome)](Error posted) mutable {
      if (!posted) box->Call(std::move(outcome));
    });
  }

  void Drop() noexcept {
    if (box_.load() == nullptr) return;
    try {
      (*this)(Outcome(Unanswered()));
    } catch (...) {
      // A destructor has no one to tell.
    }
  }

  mutable std::atomic<BoxBase*> box_{nullptr};
  std::shared_ptr<const ServingThread> home_;
};

// Starts work that answers through a continuation and blocks until it has: for callers that have
// nothing else to do meanwhile (tools, tests). Never on a serving thread with a request's
// context, whose continuation would wait for this very thread.
template <class T, class Start>
Outcome<T> Await(Start&& start) {
  struct Slot {
    std::mutex mu;
    std::condition_variable cv;
    std::optional<Outcome<T>> value;
  };
  auto slot = std::make_shared<Slot>();
  std::forward<Start>(start)(Then<T>([slot](Outcome<T> r) {
    std::lock_guard<std::mutex> lock(slot->mu);
    slot->value.emplace(std::move(r));
    slot->cv.notify_one();
  }));
  std::unique_lock<std::mutex> lock(slot->mu);
  slot->cv.wait(lock, [&] { return slot->value.has_value(); });
  return std::move(*slot->value);
}

}  // namespace lr
