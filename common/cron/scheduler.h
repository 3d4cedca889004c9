// A cron scheduler: entries of a schedule and a job, fired by one timer thread; every firing runs
// its job on a thread of its own, so a slow job delays nothing else and a job still running from
// an earlier firing does not stop the next one.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "common/base/result.h"
#include "common/cron/clock.h"
#include "common/cron/schedule.h"

namespace lr::cron {

using EntryId = int64_t;
using Job = std::function<void()>;
// A job told the instant its firing was scheduled for, the same in every process that holds the
// same schedule.
using TimedJob = std::function<void(TimePoint)>;

class Scheduler {
 public:
  // A null clock is the wall clock.
  explicit Scheduler(std::shared_ptr<const Clock> clock = nullptr);
  // Stops the scheduler and waits for running jobs.
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Adds an entry; valid before and after Start. Ids start at 1 and are never reused.
  lr::Result<EntryId> Add(std::string_view spec, Job job);
  EntryId Add(Schedule schedule, Job job);
  lr::Result<EntryId> AddTimed(std::string_view spec, TimedJob job);
  EntryId AddTimed(Schedule schedule, TimedJob job);
  // Removes an entry; an unknown id changes nothing. A run already started goes on.
  void Remove(EntryId id);
  size_t Size() const;
  // When the entry fires next: nothing for an unknown entry, before Start, or when its schedule
  // never comes round again.
  std::optional<TimePoint> NextFire(EntryId id) const;

  // Starts the timer thread; a second call does nothing.
  void Start();
  // Stops the timer thread and waits for the jobs that are running. Start may follow again.
  void Stop();

 private:
  struct Entry {
    Schedule schedule;
    TimedJob job;
    std::optional<TimePoint> next;
  };

  void Loop();
  void Launch(const TimedJob& job, TimePoint at);

  std::shared_ptr<const Clock> clock_;
  mutable std::mutex mu_;
  std::condition_variable cv_;       // wakes the timer thread (entries changed, stop)
  std::condition_variable idle_cv_;  // signals the end of a job run
  std::map<EntryId, Entry> entries_;
  EntryId next_id_ = 1;
  bool running_ = false;
  bool stopping_ = false;
  int64_t jobs_running_ = 0;
  std::thread timer_;
};

}  // namespace lr::cron
