// Harvests whose process died: a source or task left at 3 under a hold that lapsed (or, with one
// process alone, any left at 3 when the process starts) goes back to 1, with a run log row that
// tells of the interrupted run, and a released task is scheduled again.
#include <string>
#include <vector>

#include "common/log/log.h"
#include "internal/biz/collect_harvest.h"
#include "internal/biz/collect_usecase.h"
#include "internal/biz/harvest_holds.h"
#include "internal/util/id/id10.h"
#include "internal/util/timeutil/date.h"

namespace lr::biz {
namespace {

constexpr const char* kInterrupted = "采集中断：执行采集的进程已退出，本次采集未完成";

}  // namespace

int64_t CollectUseCase::HoldUntil() const {
  return util::NowUnix() + deps_.harvest_hold.count();
}

void CollectUseCase::RenewHarvestHolds(const Ctx& ctx) const {
  const std::vector<int64_t> sources = holds_->Sources();
  const std::vector<int64_t> tasks = holds_->Tasks();
  if (sources.empty() && tasks.empty()) return;
  IgnoreError(
      deps_.collect_repo->RenewHarvestHolds(ctx, holds_->Holder(), sources, tasks, HoldUntil()),
      "logged; the next round renews them");
}

void CollectUseCase::RecordInterruptedRun(const Ctx& ctx, const model::Collect& source) const {
  log::Warn(ctx, "msg", std::string(kInterrupted) + " collectId:" + std::to_string(source.id));
  model::CollectLog run = NewRunLog(*deps_.collect_repo, ctx, source);
  // The run's one detail row carries the reason, as a failed film's does.
  model::CollectDetail why;
  why.id = util::GenerateId10();
  why.log_id = run.id;
  why.status = 2;
  why.remark = kInterrupted;
  IgnoreError(deps_.collect_repo->AddCollectDetail(ctx, why), "logged");
  IgnoreError(deps_.collect_repo->AddCollectLog(ctx, run), "logged");
}

void CollectUseCase::ReleaseStaleHarvests(const Ctx& ctx, int64_t before) const {
  const auto& repo = *deps_.collect_repo;
  if (auto sources = repo.ListCollect(ctx, {.status = constant::kStatusCollecting}); sources.ok()) {
    for (const model::Collect& source : sources->list) {
      if (source.harvest_lease_until >= before) continue;
      auto released = repo.ReleaseCollect(ctx, source.id, before);
      if (released.ok() && *released) RecordInterruptedRun(ctx, source);
    }
  }
  auto tasks = repo.ListCollectTask(ctx, {.status = constant::kStatusCollecting});
  if (!tasks.ok()) return;
  for (const model::CollectTask& task : tasks->list) {
    if (task.harvest_lease_until >= before) continue;
    auto released = repo.ReleaseCollectTask(ctx, task.id, before);
    if (!released.ok() || !*released) continue;
    auto source = repo.GetCollect(ctx, {.id = task.collect_id});
    if (source.ok()) {
      RecordInterruptedRun(ctx, *source);
    } else {
      // A deleted source: the task's copies of its name and types.
      model::Collect gone;
      gone.id = task.collect_id;
      gone.name = task.collect_name;
      gone.resource_type = task.resource_type;
      gone.content_type = task.content_type;
      RecordInterruptedRun(ctx, gone);
    }
    RegisterTaskSchedule(task.id);
  }
}

}  // namespace lr::biz
