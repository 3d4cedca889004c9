// The collection tasks' scheduler: one cron scheduler (seconds first, host local time, every
// firing on a thread of its own) and the registry of the entries each task has in it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/base/error.h"
#include "common/cron/clock.h"
#include "common/cron/scheduler.h"

namespace lr::biz {

class CronTask final {
 public:
  using Job = std::function<void()>;
  // Told which of the task's expressions fired and the instant it was scheduled for.
  using TimedJob = std::function<void(const std::string& expr, cron::TimePoint at)>;

  // Not started; a null clock is the wall clock.
  explicit CronTask(std::shared_ptr<const cron::Clock> clock = nullptr);
  CronTask(const CronTask&) = delete;
  CronTask& operator=(const CronTask&) = delete;

  // Replaces the task's entries by one per expression, in order. At the first expression the
  // scheduler refuses, returns its failure: the entries added before it stay, the later ones are
  // not added. No expressions leave the task registered without entries.
  Error AddCollectTask(int64_t task_id, const std::vector<std::string>& exprs, const Job& job);
  Error AddCollectTask(int64_t task_id, const std::vector<std::string>& exprs, const TimedJob& job);
  // Drops the task's entries; a task without entries changes nothing. A run already started goes
  // on to its end.
  void DeleteCollectTask(int64_t task_id);

  // Stops first: a firing under way may still change the registry.
  ~CronTask();

  // Starts the timer in the background and returns at once.
  void Run();
  // No firing starts after this; waits for the runs under way. For the process's stop.
  void Stop();

  // The task's entries in the order they were added, and when one fires next.
  std::vector<cron::EntryId> Entries(int64_t task_id) const;
  std::optional<cron::TimePoint> NextFire(cron::EntryId id) const;

 private:
  cron::Scheduler cron_;
  mutable std::mutex lock_;  // held for each whole registry change; never taken by a firing
  std::map<int64_t, std::vector<cron::EntryId>> collect_task_;
};

std::unique_ptr<CronTask> NewCronTask(std::shared_ptr<const cron::Clock> clock = nullptr);

}  // namespace lr::biz
