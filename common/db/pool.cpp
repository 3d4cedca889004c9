#include "common/db/pool.h"

#include <algorithm>
#include <utility>

namespace lr::db {

namespace {

// A small number per thread, the same for every pool: it picks the thread's slot.
size_t ThreadNumber() {
  static std::atomic<size_t> next{0};
  thread_local const size_t mine = next.fetch_add(1, std::memory_order_relaxed);
  return mine;
}

}  // namespace

std::shared_ptr<Pool> Pool::Create(Factory factory, Limits limits,
                                   std::function<Clock::time_point()> now) {
  return std::shared_ptr<Pool>(new Pool(std::move(factory), limits, std::move(now)));
}

void Pool::DeleteAll(std::vector<Item*>& items) {
  for (Item* item : items) delete item;
  items.clear();
}

Pool::Pool(Factory factory, Limits limits, std::function<Clock::time_point()> now)
    : factory_(std::move(factory)), limits_(limits), now_(std::move(now)) {}

Pool::~Pool() {
  for (Slot& slot : slots_) delete slot.item.exchange(nullptr);
  DeleteAll(idle_);
}

bool Pool::Usable(const Item& item) const {
  if (!item.conn->Healthy()) return false;
  return limits_.conn_max_lifetime.count() <= 0 || Now() - item.born < limits_.conn_max_lifetime;
}

Pool::Slot& Pool::MySlot() {
  return slots_[ThreadNumber() % kSlots];
}

Pool::Item* Pool::TakeIdle(bool shared, std::vector<Item*>& dropped) {
  auto keep_or_drop = [&](Item* item) -> Item* {
    idle_count_.fetch_sub(1, std::memory_order_relaxed);
    if (Usable(*item)) return item;
    dropped.push_back(item);
    return nullptr;
  };
  Slot& mine = MySlot();
  if (mine.item.load(std::memory_order_relaxed) != nullptr) {
    if (Item* item = mine.item.exchange(nullptr)) {
      if (Item* kept = keep_or_drop(item)) return kept;
    }
  }
  if (!shared) return nullptr;
  while (!idle_.empty()) {
    Item* item = idle_.back();
    idle_.pop_back();
    if (Item* kept = keep_or_drop(item)) return kept;
  }
  // Connections other threads left in their slots.
  for (Slot& slot : slots_) {
    if (slot.item.load(std::memory_order_relaxed) == nullptr) continue;
    if (Item* item = slot.item.exchange(nullptr)) {
      if (Item* kept = keep_or_drop(item)) return kept;
    }
  }
  return nullptr;
}

bool Pool::HandOver(Item* item) {
  if (waiters_.empty()) return false;
  Waiter* w = waiters_.front();
  waiters_.erase(waiters_.begin());
  waiting_.fetch_sub(1);
  w->item = item;
  w->cv.notify_one();
  return true;
}

void Pool::WakeToRetry() {
  if (waiters_.empty()) return;
  Waiter* w = waiters_.front();
  waiters_.erase(waiters_.begin());
  waiting_.fetch_sub(1);
  w->retry = true;
  w->cv.notify_one();
}

void Pool::Forget() {
  --open_;
  ++closed_total_;
  // The first waiter may open a connection in its place.
  WakeToRetry();
}

Result<Lease> Pool::Acquire(const Ctx& ctx) {
  std::vector<Item*> dropped;  // closed once the lock is let go
  // Most often the connection this thread handed back last is waiting in its slot.
  if (Item* item = TakeIdle(false, dropped)) return Lease(shared_from_this(), item);

  std::unique_lock<std::mutex> lock(mu_);
  for (size_t i = 0; i < dropped.size(); ++i) Forget();
  for (;;) {
    const size_t before = dropped.size();
    Item* item = TakeIdle(true, dropped);
    for (size_t i = before; i < dropped.size(); ++i) Forget();
    if (item != nullptr) {
      lock.unlock();
      DeleteAll(dropped);
      return Lease(shared_from_this(), item);
    }
    if (limits_.max_open_conns <= 0 || open_ < limits_.max_open_conns) {
      ++open_;
      lock.unlock();
      DeleteAll(dropped);
      auto conn = factory_();
      lock.lock();
      if (!conn.ok()) {
        --open_;
        WakeToRetry();
        return conn.TakeError();
      }
      ++opened_total_;
      lock.unlock();
      return Lease(shared_from_this(), new Item{std::move(*conn), Now()});
    }
    const auto deadline = ctx.deadline();
    if (deadline && Ctx::Clock::now() >= *deadline) {
      lock.unlock();
      DeleteAll(dropped);
      return DeadlineExceeded();
    }
    Waiter w;
    waiters_.push_back(&w);
    waiting_.fetch_add(1);
    // A release may have put its connection in a slot before it could see this waiter.
    const size_t seen = dropped.size();
    Item* late = TakeIdle(true, dropped);
    for (size_t i = seen; i < dropped.size(); ++i) Forget();
    if (late == nullptr) {
      auto ready = [&w] { return w.item != nullptr || w.retry; };
      if (deadline) {
        w.cv.wait_until(lock, *deadline, ready);
      } else {
        w.cv.wait(lock, ready);
      }
    }
    if (auto it = std::find(waiters_.begin(), waiters_.end(), &w); it != waiters_.end()) {
      waiters_.erase(it);
      waiting_.fetch_sub(1);
    }
    if (late != nullptr || w.item != nullptr) {
      // Given over by a release or found late: ours, even at the deadline.
      lock.unlock();
      DeleteAll(dropped);
      return Lease(shared_from_this(), late != nullptr ? late : w.item);
    }
    // Woken to try again, or out of time (checked at the top of the loop).
  }
}

void Pool::Release(Item* item) {
  auto close = [this](Item* gone) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      Forget();
    }
    delete gone;
  };
  if (!Usable(*item)) return close(item);
  // A waiting request takes it as it is: in demand, it is never idle.
  if (waiting_.load() > 0) {
    std::unique_lock<std::mutex> lock(mu_);
    if (HandOver(item)) return;
  }
  if (idle_count_.fetch_add(1) >= limits_.max_idle_conns) {
    idle_count_.fetch_sub(1);
    return close(item);
  }
  Slot& mine = MySlot();
  Item* empty = nullptr;
  if (!mine.item.compare_exchange_strong(empty, item)) {
    // Another thread shares the slot and left a connection in it.
    std::unique_lock<std::mutex> lock(mu_);
    if (HandOver(item)) {
      idle_count_.fetch_sub(1);
      return;
    }
    idle_.push_back(item);
    return;
  }
  // A request that began to wait while the connection went into the slot would not look there
  // again: take it back and give it over.
  if (waiting_.load() > 0) {
    if (Item* back = mine.item.exchange(nullptr)) {
      std::unique_lock<std::mutex> lock(mu_);
      if (HandOver(back)) {
        idle_count_.fetch_sub(1);
      } else {
        idle_.push_back(back);
      }
    }
  }
}

Pool::Stats Pool::stats() const {
  std::lock_guard<std::mutex> lock(mu_);
  return Stats{open_, idle_count_.load(), waiting_.load(), opened_total_, closed_total_};
}

// Lease is declared in driver.h; all it does is hand its connection back.

Lease::Lease(Lease&& other) noexcept
    : pool_(std::move(other.pool_)), item_(std::exchange(other.item_, nullptr)) {}

Lease& Lease::operator=(Lease&& other) noexcept {
  if (this != &other) {
    Return();
    pool_ = std::move(other.pool_);
    item_ = std::exchange(other.item_, nullptr);
  }
  return *this;
}

Lease::~Lease() {
  Return();
}

void Lease::Return() {
  if (item_ != nullptr) {
    if (pool_) {
      pool_->Release(item_);
    } else {
      delete item_;
    }
  }
  item_ = nullptr;
  pool_.reset();
}

}  // namespace lr::db
