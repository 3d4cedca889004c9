#include "internal/server/http/request_fiber.h"

#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstddef>
#include <utility>
#include <vector>

#include <asio/post.hpp>

// ThreadSanitizer's calls for code that switches stacks: resolved only when the process runs
// under it, null otherwise.
extern "C" {
void* __tsan_get_current_fiber() __attribute__((weak));
void* __tsan_create_fiber(unsigned flags) __attribute__((weak));
void __tsan_destroy_fiber(void* fiber) __attribute__((weak));
void __tsan_switch_to_fiber(void* fiber, unsigned flags) __attribute__((weak));
}

namespace lr::http {

namespace {

// Stacks a thread keeps for its next fibers; more are given back to the system.
constexpr size_t kKeptStacks = 16;

size_t PageBytes() {
  static const size_t bytes = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return bytes;
}

// As large as a thread's stack, so that a request has the same room on a fiber. Only the pages
// it touches take memory.
size_t StackBytes() {
  static const size_t bytes = [] {
    size_t size = size_t{8} << 20;
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) == 0) {
      (void)pthread_attr_getstacksize(&attr, &size);
      pthread_attr_destroy(&attr);
    }
    return size + PageBytes();  // and a guard page below it
  }();
  return bytes;
}

struct Stack {
  void* base = nullptr;  // the guard page's start; null: none
};

class StackPool {
 public:
  StackPool() = default;
  StackPool(const StackPool&) = delete;
  StackPool& operator=(const StackPool&) = delete;
  ~StackPool() {
    for (Stack& s : kept_) munmap(s.base, StackBytes());
  }

  Stack Take() {
    if (!kept_.empty()) {
      Stack s = kept_.back();
      kept_.pop_back();
      return s;
    }
    void* base = mmap(nullptr, StackBytes(), PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (base == MAP_FAILED) return Stack{};
    // An overflow meets the guard page instead of the memory below.
    if (mprotect(base, PageBytes(), PROT_NONE) != 0) {
      munmap(base, StackBytes());
      return Stack{};
    }
    return Stack{base};
  }

  void Give(Stack s) {
    if (kept_.size() < kKeptStacks) {
      kept_.push_back(s);
    } else {
      munmap(s.base, StackBytes());
    }
  }

 private:
  std::vector<Stack> kept_;
};

thread_local StackPool stacks;

struct Fiber {
  ucontext_t self{};
  ucontext_t back{};  // where a wait or the end returns to: the task that resumed it last
  Stack stack;
  std::function<void()> body;
  asio::io_context* io = nullptr;
  bool ended = false;
  void* tsan_self = nullptr;
  void* tsan_back = nullptr;
};

// The fiber running on this thread now; null on the thread's own stack.
thread_local Fiber* current = nullptr;

void Destroy(Fiber* f) {
  stacks.Give(f->stack);
  if (__tsan_destroy_fiber != nullptr) __tsan_destroy_fiber(f->tsan_self);
  delete f;
}

// From the thread's own stack into f, until f waits or ends; an ended fiber goes.
void SwitchIn(Fiber* f) {
  current = f;
  if (__tsan_switch_to_fiber != nullptr) {
    f->tsan_back = __tsan_get_current_fiber();
    __tsan_switch_to_fiber(f->tsan_self, 0);
  }
  swapcontext(&f->back, &f->self);
  current = nullptr;
  if (f->ended) Destroy(f);
}

// From f back to the task that resumed it.
void SwitchOut(Fiber* f) {
  if (__tsan_switch_to_fiber != nullptr) __tsan_switch_to_fiber(f->tsan_back, 0);
  swapcontext(&f->self, &f->back);
}

void Entry() {
  Fiber* f = current;
  try {
    f->body();
  } catch (...) {
    // The bodies answer their own failures; nothing may leave a fiber's stack.
  }
  f->body = nullptr;  // what it holds goes while its stack still stands
  f->ended = true;
  if (__tsan_switch_to_fiber != nullptr) __tsan_switch_to_fiber(f->tsan_back, 0);
  setcontext(&f->back);
}

// Waits on f: the wake resumes it from a task of its own thread's context, which runs only once
// f has handed the thread back, however early the wake comes.
void Park(Fiber* f, const Waiter::Start& start) {
  asio::io_context* io = f->io;
  start([io, f] { asio::post(*io, [f] { SwitchIn(f); }); });
  SwitchOut(f);
}

class FiberWaiter final : public Waiter {
 public:
  void Wait(const Start& start) override {
    if (current == nullptr) return BlockingWait(start);
    Park(current, start);
  }
};

}  // namespace

void RunOnFiber(asio::io_context* io, std::function<void()> body) {
  if (io == nullptr || current != nullptr) return body();
  Stack stack = stacks.Take();
  if (stack.base == nullptr) return body();
  auto* f = new Fiber;
  f->stack = stack;
  f->body = std::move(body);
  f->io = io;
  getcontext(&f->self);
  f->self.uc_stack.ss_sp = static_cast<char*>(stack.base) + PageBytes();
  f->self.uc_stack.ss_size = StackBytes() - PageBytes();
  f->self.uc_link = nullptr;
  makecontext(&f->self, &Entry, 0);
  if (__tsan_create_fiber != nullptr) f->tsan_self = __tsan_create_fiber(0);
  SwitchIn(f);
}

std::shared_ptr<Waiter> RequestWaiter() {
  static const std::shared_ptr<Waiter> waiter = std::make_shared<FiberWaiter>();
  return waiter;
}

}  // namespace lr::http
