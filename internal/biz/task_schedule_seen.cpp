/*
 * Keeps a mutex-guarded map from task id to the last recorded schedule; Get and All return copies,
 * so callers hold no reference into the map once the lock is released.
 */
#include "internal/biz/task_schedule_seen.h"

#include <utility>

#include "internal/constant/types.h"

namespace lr::biz {

std::string ScheduleKey(const model::CollectTask& row) {
  // The line breaks keep fields apart: rule 1 with date "23" and rule 12 with date "3" would
  // otherwise both start "123".
  return std::to_string(row.task_rule) + '\n' + row.task_date + '\n' + row.task_time;
}

std::optional<SeenSchedule> TaskScheduleSeen::Get(int64_t task_id) const {
  std::lock_guard lock(mu_);
  const auto it = seen_.find(task_id);
  if (it == seen_.end()) return std::nullopt;
  return it->second;
}

void TaskScheduleSeen::Set(int64_t task_id, SeenSchedule seen) {
  std::lock_guard lock(mu_);
  seen_[task_id] = std::move(seen);
}

void TaskScheduleSeen::SetRow(const model::CollectTask& row) {
  // Only an enabled task is registered; one at 3 is taken up once it is back at 1.
  Set(row.id, {row.status == constant::kStatusEnabled, ScheduleKey(row)});
}

void TaskScheduleSeen::Forget(int64_t task_id) {
  std::lock_guard lock(mu_);
  seen_.erase(task_id);
}

std::map<int64_t, SeenSchedule> TaskScheduleSeen::All() const {
  std::lock_guard lock(mu_);
  return seen_;
}

}  // namespace lr::biz
