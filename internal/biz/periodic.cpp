/*
 * One thread waits an interval on wake_, runs the job and waits again; Stop() sets stopping_ under
 * mu_, wakes the thread and joins it.
 */
#include "internal/biz/periodic.h"

#include <exception>
#include <utility>

#include "common/log/log.h"

namespace lr::biz {

Periodic::Periodic(std::chrono::milliseconds every, std::function<void()> job)
    : every_(every), job_(std::move(job)) {
  thread_ = std::thread([this] { Loop(); });
}

Periodic::~Periodic() {
  Stop();
}

void Periodic::Stop() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
    wake_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
}

void Periodic::Loop() {
  while (true) {
    {
      std::unique_lock lock(mu_);
      // True only once stopping_ is set; a timeout gives false and lets the job run. The lock ends
      // with this block, so Stop() can set the flag while a job runs.
      if (wake_.wait_for(lock, every_, [this] { return stopping_; })) return;
    }
    try {
      job_();
    } catch (const std::exception& e) {
      // An exception leaving the thread's function would end the process; logged here, it costs
      // one run and the next interval follows.
      log::Warn(Ctx::Background(), "err", e.what());
    } catch (...) {
      log::Warn(Ctx::Background(), "err", "unknown exception in a periodic job");
    }
  }
}

}  // namespace lr::biz
