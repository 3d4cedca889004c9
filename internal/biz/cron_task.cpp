/*
 * Keeps a map from task to scheduler entries in step with the scheduler itself. Adding, deleting
 * and listing hold lock_, so no caller sees a half-replaced task; starting, stopping and asking
 * for the next firing go straight to the scheduler.
 */
#include "internal/biz/cron_task.h"

#include <utility>

namespace lr::biz {

CronTask::CronTask(std::shared_ptr<const cron::Clock> clock) : cron_(std::move(clock)) {}

CronTask::~CronTask() {
  // Members are destroyed in reverse order, so the map and the mutex would go before the scheduler
  // if it were not stopped here.
  cron_.Stop();
}

Error CronTask::AddCollectTask(int64_t task_id, const std::vector<std::string>& exprs,
                               const Job& job) {
  return AddCollectTask(task_id, exprs,
                        TimedJob([job](const std::string&, cron::TimePoint) { job(); }));
}

Error CronTask::AddCollectTask(int64_t task_id, const std::vector<std::string>& exprs,
                               const TimedJob& job) {
  std::lock_guard<std::mutex> lock(lock_);
  std::vector<cron::EntryId>& entries = collect_task_[task_id];
  // The old entries go before any new expression is tried, so a refused expression does not bring
  // them back.
  for (const cron::EntryId id : entries) cron_.Remove(id);
  entries.clear();
  for (const std::string& expr : exprs) {
    // Captures copies of the job and the expression, because firings come after the caller's
    // vector may be gone.
    auto id = cron_.AddTimed(expr, [job, expr](cron::TimePoint at) { job(expr, at); });
    if (!id.ok()) return id.TakeError();
    entries.push_back(*id);
  }
  return {};
}

void CronTask::DeleteCollectTask(int64_t task_id) {
  std::lock_guard<std::mutex> lock(lock_);
  const auto it = collect_task_.find(task_id);
  if (it == collect_task_.end()) return;
  for (const cron::EntryId id : it->second) cron_.Remove(id);
  collect_task_.erase(it);
}

void CronTask::Run() {
  cron_.Start();
}

void CronTask::Stop() {
  cron_.Stop();
}

std::vector<cron::EntryId> CronTask::Entries(int64_t task_id) const {
  std::lock_guard<std::mutex> lock(lock_);
  const auto it = collect_task_.find(task_id);
  return it == collect_task_.end() ? std::vector<cron::EntryId>{} : it->second;
}

std::optional<cron::TimePoint> CronTask::NextFire(cron::EntryId id) const {
  return cron_.NextFire(id);
}

std::unique_ptr<CronTask> NewCronTask(std::shared_ptr<const cron::Clock> clock) {
  return std::make_unique<CronTask>(std::move(clock));
}

}  // namespace lr::biz
