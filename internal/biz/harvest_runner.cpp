/*
 * Runs each job on a detached thread and counts it in active_, which mu_ guards and on which
 * Stop() and WaitIdle() wait through idle_. Start() counts a job before its thread exists, and the
 * thread uncounts itself as its last step.
 */
#include "internal/biz/harvest_runner.h"

#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "common/log/log.h"

namespace lr::biz {

bool HarvestRunner::Start(std::function<void()> job) {
  {
    std::lock_guard lock(mu_);
    if (stopping_.load()) return false;
    // Counted under the same lock as the stopping check, so a Stop() that comes later sees this
    // run and waits for it.
    ++active_;
  }
  auto run = [this, job = std::move(job)]() mutable {
    try {
      job();
    } catch (const std::exception& e) {
      log::Warn(Ctx(), "err", std::string("harvest run failed: ") + e.what());
    } catch (...) {
      log::Warn(Ctx(), "err", std::string("harvest run failed"));
    }
    job = nullptr;  // what the run owned goes before Stop() can return
    std::lock_guard lock(mu_);
    // Notified with mu_ still held, so a waiter cannot return, and the runner cannot be destroyed,
    // while idle_ is in use here.
    if (--active_ == 0) idle_.notify_all();
  };
  try {
    std::thread(std::move(run)).detach();
  } catch (const std::system_error& e) {
    log::Warn(Ctx(), "err", std::string("harvest run not started: ") + e.what());
    // No thread came to be to lower the count, so it is given back here; otherwise Stop() would
    // wait forever.
    std::lock_guard lock(mu_);
    if (--active_ == 0) idle_.notify_all();
    return false;
  }
  return true;
}

void HarvestRunner::Stop() {
  std::unique_lock lock(mu_);
  stopping_.store(true);
  idle_.wait(lock, [this] { return active_ == 0; });
}

void HarvestRunner::WaitIdle() {
  std::unique_lock lock(mu_);
  idle_.wait(lock, [this] { return active_ == 0; });
}

size_t HarvestRunner::Active() const {
  std::lock_guard lock(mu_);
  return active_;
}

}  // namespace lr::biz
