#include "common/db/pool.h"

#include <utility>
#include <vector>

namespace lr::db {

std::shared_ptr<Pool> Pool::Create(Factory factory, Limits limits,
                                   std::function<Clock::time_point()> now) {
  return std::shared_ptr<Pool>(new Pool(std::move(factory), limits, std::move(now)));
}

Pool::Pool(Factory factory, Limits limits, std::function<Clock::time_point()> now)
    : factory_(std::move(factory)), limits_(limits), now_(std::move(now)) {}

Pool::~Pool() = default;

bool Pool::Expired(Clock::time_point born) const {
  return limits_.conn_max_lifetime.count() > 0 && Now() - born >= limits_.conn_max_lifetime;
}

Result<Lease> Pool::Acquire(const Ctx& ctx) {
  std::vector<std::unique_ptr<Conn>> stale;  // closed once the lock is let go
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    while (!idle_.empty()) {
      Idle item = std::move(idle_.back());
      idle_.pop_back();
      if (Expired(item.born) || !item.conn->Healthy()) {
        stale.push_back(std::move(item.conn));
        --open_;
        ++closed_total_;
        freed_.notify_one();
        continue;
      }
      lock.unlock();
      return Lease(shared_from_this(), std::move(item.conn), item.born);
    }
    if (limits_.max_open_conns <= 0 || open_ < limits_.max_open_conns) {
      ++open_;
      lock.unlock();
      stale.clear();
      auto conn = factory_();
      lock.lock();
      if (!conn.ok()) {
        --open_;
        freed_.notify_one();
        return conn.TakeError();
      }
      ++opened_total_;
      lock.unlock();
      return Lease(shared_from_this(), std::move(*conn), Now());
    }
    const auto deadline = ctx.deadline();
    if (deadline && Ctx::Clock::now() >= *deadline) {
      return DeadlineExceeded();
    }
    ++waiting_;
    if (deadline) {
      freed_.wait_until(lock, *deadline);
    } else {
      freed_.wait(lock);
    }
    --waiting_;
  }
}

void Pool::Release(std::unique_ptr<Conn> conn, Clock::time_point born) {
  std::unique_lock<std::mutex> lock(mu_);
  const bool keep =
      conn->Healthy() && !Expired(born) && static_cast<int>(idle_.size()) < limits_.max_idle_conns;
  if (keep) {
    idle_.push_back({std::move(conn), born});
  } else {
    --open_;
    ++closed_total_;
  }
  freed_.notify_one();
  lock.unlock();
  conn.reset();
}

Pool::Stats Pool::stats() const {
  std::lock_guard<std::mutex> lock(mu_);
  return Stats{open_, static_cast<int>(idle_.size()), waiting_, opened_total_, closed_total_};
}

// Lease is declared in driver.h; all it does is hand its connection back.

Lease::Lease(std::shared_ptr<Pool> pool, std::unique_ptr<Conn> conn,
             std::chrono::steady_clock::time_point born)
    : pool_(std::move(pool)), conn_(std::move(conn)), born_(born) {}

Lease::Lease(Lease&& other) noexcept
    : pool_(std::move(other.pool_)), conn_(std::move(other.conn_)), born_(other.born_) {}

Lease& Lease::operator=(Lease&& other) noexcept {
  if (this != &other) {
    Return();
    pool_ = std::move(other.pool_);
    conn_ = std::move(other.conn_);
    born_ = other.born_;
  }
  return *this;
}

Lease::~Lease() {
  Return();
}

void Lease::Return() {
  if (conn_ && pool_) pool_->Release(std::move(conn_), born_);
  conn_.reset();
  pool_.reset();
}

}  // namespace lr::db
