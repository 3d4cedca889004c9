/*
 * Fires jobs at the times their schedules give, from a map of entries guarded by mu_. Start sets
 * each entry's next time and starts the timer thread, which sleeps until the earliest one, hands
 * due jobs to detached threads and works out their next times. Adding or removing an entry wakes
 * it to look again. Stop ends the timer thread first and then waits for jobs_running_ to reach
 * zero, so a job must not call Stop itself.
 */
#include "common/cron/scheduler.h"

#include <exception>
#include <system_error>
#include <utility>

#include "common/log/log.h"

namespace lr::cron {

Scheduler::Scheduler(std::shared_ptr<const Clock> clock)
    : clock_(clock ? std::move(clock) : std::make_shared<SystemClock>()) {}

Scheduler::~Scheduler() {
  Stop();
}

lr::Result<EntryId> Scheduler::Add(std::string_view spec, Job job) {
  auto schedule = Schedule::Parse(spec);
  if (!schedule.ok()) return schedule.TakeError();
  return Add(std::move(schedule).value(), std::move(job));
}

EntryId Scheduler::Add(Schedule schedule, Job job) {
  // Wrapped to ignore the time, so that entries hold one kind of job.
  return AddTimed(std::move(schedule), [job = std::move(job)](TimePoint) { job(); });
}

lr::Result<EntryId> Scheduler::AddTimed(std::string_view spec, TimedJob job) {
  auto schedule = Schedule::Parse(spec);
  if (!schedule.ok()) return schedule.TakeError();
  return AddTimed(std::move(schedule).value(), std::move(job));
}

EntryId Scheduler::AddTimed(Schedule schedule, TimedJob job) {
  std::lock_guard<std::mutex> lock(mu_);
  const EntryId id = next_id_++;
  Entry entry{std::move(schedule), std::move(job), std::nullopt};
  // Before Start the time stays empty, and Start fills it in.
  if (running_) entry.next = entry.schedule.Next(clock_->Now());
  entries_.emplace(id, std::move(entry));
  cv_.notify_all();
  return id;
}

void Scheduler::Remove(EntryId id) {
  std::lock_guard<std::mutex> lock(mu_);
  if (entries_.erase(id) > 0) cv_.notify_all();
}

size_t Scheduler::Size() const {
  std::lock_guard<std::mutex> lock(mu_);
  return entries_.size();
}

std::optional<TimePoint> Scheduler::NextFire(EntryId id) const {
  std::lock_guard<std::mutex> lock(mu_);
  const auto it = entries_.find(id);
  if (it == entries_.end()) return std::nullopt;
  return it->second.next;
}

void Scheduler::Start() {
  std::lock_guard<std::mutex> lock(mu_);
  if (running_) return;
  running_ = true;
  stopping_ = false;
  // Fire times count from the moment of Start, not from when the timer thread gets going.
  const TimePoint now = clock_->Now();
  for (auto& [id, entry] : entries_) entry.next = entry.schedule.Next(now);
  timer_ = std::thread([this] { Loop(); });
}

void Scheduler::Stop() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (!running_ || stopping_) return;
    stopping_ = true;
    cv_.notify_all();
  }
  // Joined without mu_, which Loop needs to see stopping_ and return. After this no new job can
  // start, so the count below can only fall.
  timer_.join();
  std::unique_lock<std::mutex> lock(mu_);
  idle_cv_.wait(lock, [this] { return jobs_running_ == 0; });
  running_ = false;
  stopping_ = false;
}

void Scheduler::Loop() {
  std::unique_lock<std::mutex> lock(mu_);
  while (!stopping_) {
    std::optional<TimePoint> earliest;
    for (const auto& [id, entry] : entries_) {
      if (entry.next && (!earliest || *entry.next < *earliest)) earliest = entry.next;
    }
    if (!earliest) {
      cv_.wait(lock);
      continue;
    }
    if (clock_->Now() < *earliest) {
      clock_->WaitUntil(cv_, lock, *earliest);
      continue;  // woken early, by a change or by time: look again
    }
    const TimePoint now = clock_->Now();
    for (auto& [id, entry] : entries_) {
      if (!entry.next || *entry.next > now) continue;
      Launch(entry.job, *entry.next);
      // Counted from now, so firings missed during a delay merge into one: an every-second entry
      // due at 12:00:00 but seen at 12:00:05 runs once, is told 12:00:00, and is next due at
      // 12:00:06.
      entry.next = entry.schedule.Next(now);
    }
  }
}

// Called with mu_ held.
void Scheduler::Launch(const TimedJob& job, TimePoint at) {
  // Counted before the thread exists, so Stop cannot find zero while a job is about to begin.
  ++jobs_running_;
  try {
    std::thread([this, job = TimedJob(job), at]() mutable {
      try {
        job(at);
      } catch (const std::exception& e) {
        lr::log::Warn(lr::Ctx::Background(), "err", e.what());
      } catch (...) {
        lr::log::Warn(lr::Ctx::Background(), "err", "unknown exception in a cron job");
      }
      // What the job holds goes before Stop can return, not after the scheduler is gone.
      job = nullptr;
      // Held through the notify, so Stop cannot return, and the scheduler be destroyed, while
      // idle_cv_ is still in use here.
      std::lock_guard<std::mutex> lock(mu_);
      --jobs_running_;
      idle_cv_.notify_all();
    }).detach();
  } catch (const std::system_error& e) {
    // No thread will lower the count, and Stop would wait forever. This firing is dropped, but
    // Loop still sets the entry's next time.
    --jobs_running_;
    lr::log::Warn(lr::Ctx::Background(), "msg", "cron job not started", "err", e.what());
  }
}

}  // namespace lr::cron
