#include "common/db/deadline_watch.h"

#include <algorithm>
#include <utility>

namespace lr::db {

DeadlineWatch& DeadlineWatch::Shared() {
  // Never destroyed: statements may still run while the process ends.
  static DeadlineWatch* watch = new DeadlineWatch();
  return *watch;
}

DeadlineWatch::~DeadlineWatch() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

DeadlineWatch::Armed DeadlineWatch::Arm(Clock::time_point at, std::function<void()> cancel) {
  std::unique_lock<std::mutex> lock(mu_);
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  const uint64_t id = ++next_id_;
  const bool earliest = armed_.empty() || std::none_of(armed_.begin(), armed_.end(),
                                                       [&](auto& e) { return e.second.at <= at; });
  armed_.emplace(id, Entry{at, std::move(cancel)});
  lock.unlock();
  if (earliest) wake_.notify_one();
  return Armed(this, id);
}

bool DeadlineWatch::Disarm(uint64_t id) {
  std::unique_lock<std::mutex> lock(mu_);
  ended_.wait(lock, [&] { return running_ != id; });
  // Only the watch's thread takes an entry out other than here, and only to run its cancel.
  return armed_.erase(id) == 0;
}

void DeadlineWatch::Run() {
  std::unique_lock<std::mutex> lock(mu_);
  while (!stop_) {
    if (armed_.empty()) {
      wake_.wait(lock);
      continue;
    }
    auto next = armed_.begin();
    for (auto it = armed_.begin(); it != armed_.end(); ++it) {
      if (it->second.at < next->second.at) next = it;
    }
    if (Clock::now() < next->second.at) {
      wake_.wait_until(lock, next->second.at);
      continue;  // woken early, or the earliest entry may have changed
    }
    const uint64_t id = next->first;
    std::function<void()> cancel = std::move(next->second.cancel);
    armed_.erase(next);
    running_ = id;
    lock.unlock();
    try {
      cancel();
    } catch (...) {
      // The statement then runs to its end; the watch goes on for the others.
    }
    lock.lock();
    running_.reset();
    ended_.notify_all();
  }
}

DeadlineWatch::Armed::Armed(Armed&& other) noexcept
    : watch_(std::exchange(other.watch_, nullptr)), id_(other.id_), fired_(other.fired_) {}

DeadlineWatch::Armed::~Armed() {
  Disarm();
}

bool DeadlineWatch::Armed::Disarm() {
  if (watch_ != nullptr) fired_ = watch_->Disarm(id_);
  watch_ = nullptr;
  return fired_;
}

}  // namespace lr::db
