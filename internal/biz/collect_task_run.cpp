// Scheduled harvests: a task's times become scheduler entries, and each firing pages through the
// source's seed site and hands the films to the harvest.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/log/log.h"
#include "internal/biz/collect_harvest.h"
#include "internal/biz/collect_task_schedule.h"
#include "internal/biz/collect_usecase.h"
#include "internal/biz/cron_task.h"
#include "internal/biz/harvest_holds.h"
#include "internal/biz/periodic.h"
#include "internal/biz/seed_site.h"
#include "internal/biz/task_schedule_seen.h"
#include "internal/repo/not_found.h"
#include "internal/util/collectjson/collect_lists.h"
#include "internal/util/timeutil/date.h"

namespace lr::biz {
namespace {

// [08:00:00 20:30:15], as the log lines show a list.
std::string TimesText(const std::vector<std::string>& times) {
  std::string out = "[";
  for (size_t i = 0; i < times.size(); ++i) {
    if (i > 0) out += ' ';
    out += times[i];
  }
  return out + "]";
}

std::string TextAndId(std::string_view text, int64_t id) {
  return std::string(text) + std::to_string(id);
}

// A task's collect_scope: how far back its harvest reaches.
constexpr int32_t kScopeToday = 1;
constexpr int32_t kScopeThisWeek = 2;
constexpr int32_t kScopeThisMonth = 3;
constexpr int32_t kScopeEverything = 4;

// 00:00:00 local of the day, week (from Monday) or month of now, in Unix seconds; nothing for
// kScopeEverything.
std::optional<int64_t> ScopeBegin(int32_t scope, std::chrono::system_clock::time_point now) {
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
  tm.tm_isdst = -1;
  switch (scope) {
    case kScopeToday:
      return static_cast<int64_t>(std::mktime(&tm));
    case kScopeThisWeek:
      return util::UnixSeconds(util::GetFirstDateOfWeek(now));
    case kScopeThisMonth:
      tm.tm_mday = 1;
      return static_cast<int64_t>(std::mktime(&tm));
    case kScopeEverything:
    default:
      return std::nullopt;
  }
}

// Sets the task back to 1 however the run ends.
class TaskBackToEnabled {
 public:
  TaskBackToEnabled(const repo::CollectRepo& repo, const Ctx& ctx, int64_t id)
      : repo_(repo), ctx_(ctx), id_(id) {}
  ~TaskBackToEnabled() {
    model::CollectTask row;
    row.id = id_;
    row.status = constant::kStatusEnabled;
    if (auto err = repo_.UpdateCollectTask(ctx_, row)) log::Warn(ctx_, "err", err);
  }
  TaskBackToEnabled(const TaskBackToEnabled&) = delete;
  TaskBackToEnabled& operator=(const TaskBackToEnabled&) = delete;

 private:
  const repo::CollectRepo& repo_;
  const Ctx& ctx_;
  int64_t id_;
};

// The task's expressions, one per readable time of day. A date list that does not read as day
// numbers gives none, as a refused expression does, and its failure in refused.
std::vector<std::string> TaskExpressions(const model::CollectTask& task,
                                         const std::vector<std::string>& times, Error* refused,
                                         const Ctx* log_ctx) {
  std::vector<std::string> exprs;
  for (const std::string& item : times) {
    const auto at = ReadTaskTime(item);
    if (!at) continue;
    auto expr = TaskCronExpression(task.task_rule, task.task_date, *at);
    if (!expr.ok()) {
      *refused = expr.TakeError();
      break;
    }
    if (log_ctx != nullptr) log::Info(*log_ctx, "msg", "cron Str:" + *expr + " ");
    exprs.push_back(std::move(*expr));
  }
  return exprs;
}

// A time list that does not decode counts as none.
std::vector<std::string> TaskTimes(const model::CollectTask& task) {
  auto decoded = collectjson::DecodeTexts(task.task_time);
  return decoded.ok() ? std::move(*decoded) : std::vector<std::string>{};
}

}  // namespace

void CollectUseCase::RegisterTaskSchedule(int64_t task_id) const {
  const Ctx ctx = Ctx::Background();
  auto task = deps_.collect_repo->GetCollectTask(ctx, {.id = task_id});
  if (!task.ok()) {
    log::Warn(ctx, "err", task.error());
    return;
  }
  seen_->SetRow(*task);
  if (task->status == constant::kStatusDisabled) {
    log::Warn(ctx, "msg", "采集任务已经禁用");
    return;
  }
  if (task->status == constant::kStatusCollecting) {
    log::Warn(ctx, "msg", "采集任务正在采集中");
    return;
  }
  const std::vector<std::string> times = TaskTimes(*task);
  log::Warn(ctx, "msg", "采集任务:" + std::to_string(task_id) + " 执行时间:" + TimesText(times));
  if (times.empty()) log::Warn(ctx, "msg", "没有配置采集任务执行时间");

  // The task's earlier entries go whatever this registration meets; its failure is logged.
  Error refused;
  const std::vector<std::string> exprs = TaskExpressions(*task, times, &refused, &ctx);
  Error err = cron_task_->AddCollectTask(
      task_id, exprs,
      CronTask::TimedJob([this, task_id](const std::string& expr, cron::TimePoint at) {
        FireTask(task_id, expr, at);
      }));
  if (refused) err = std::move(refused);
  if (err) {
    log::Warn(ctx, "msg", "添加采集任务 " + std::to_string(task_id) + " 失败:" + err.message());
  }
}

void CollectUseCase::DropSchedule(int64_t task_id, bool deleted) const {
  cron_task_->DeleteCollectTask(task_id);
  if (deleted) {
    seen_->Forget(task_id);
  } else {
    seen_->Set(task_id, {false, ""});
  }
}

void CollectUseCase::StopSchedule() const {
  if (hold_keeper_) hold_keeper_->Stop();
  if (resync_) resync_->Stop();
  cron_task_->Stop();
}

void CollectUseCase::ScanAllCollectTask(const Ctx& ctx) const {
  // Every live task is read, so that the resync knows the ones start-up leaves alone: a task
  // still running elsewhere is registered once it is back at 1.
  auto tasks = deps_.collect_repo->ListCollectTask(ctx, {});
  if (!tasks.ok()) {
    log::Warn(ctx, "err", tasks.error());
    return;
  }
  for (const model::CollectTask& task : tasks->list) {
    if (task.status == constant::kStatusEnabled) {
      RegisterTaskSchedule(task.id);
    } else {
      seen_->SetRow(task);
    }
  }
}

void CollectUseCase::SyncSchedule(const Ctx& ctx) const {
  auto tasks = deps_.collect_repo->ListCollectTask(ctx, {});
  if (!tasks.ok()) {
    log::Warn(ctx, "err", tasks.error());
    return;
  }
  std::map<int64_t, SeenSchedule> gone = seen_->All();
  for (const model::CollectTask& task : tasks->list) {
    gone.erase(task.id);
    const std::optional<SeenSchedule> seen = seen_->Get(task.id);
    if (task.status == constant::kStatusDisabled) {
      if (!seen || seen->on) DropSchedule(task.id, false);
      continue;
    }
    // Switched on, or its schedule changed, since this process last looked.
    const bool changed = !seen || !seen->on || seen->key != ScheduleKey(task);
    if (!changed) continue;
    if (task.status == constant::kStatusEnabled) {
      RegisterTaskSchedule(task.id);
    }
    // A task running elsewhere is taken up once its run has ended and it is back at 1.
  }
  for (const auto& [id, seen] : gone) DropSchedule(id, true);
}

void CollectUseCase::FireTask(int64_t task_id, const std::string& expr, cron::TimePoint at) const {
  const Ctx ctx = Ctx::Background();
  auto task = deps_.collect_repo->GetCollectTask(ctx, {.id = task_id});
  if (!task.ok()) {
    // Deleted elsewhere; a failed read runs nothing either.
    if (repo::IsNotFound(task.error())) DropSchedule(task_id, true);
    return;
  }
  if (task->status == constant::kStatusDisabled) {
    DropSchedule(task_id, false);
    return;
  }
  const std::optional<SeenSchedule> seen = seen_->Get(task_id);
  if (!seen || seen->key != ScheduleKey(*task)) {
    // Edited elsewhere: the entries follow the stored schedule, and this firing runs only if
    // the stored schedule still has it.
    Error refused;
    const std::vector<std::string> now =
        TaskExpressions(*task, TaskTimes(*task), &refused, nullptr);
    if (task->status == constant::kStatusEnabled) RegisterTaskSchedule(task_id);
    if (std::find(now.begin(), now.end(), expr) == now.end()) return;
  }
  auto claimed = deps_.collect_repo->ClaimTaskFiring(ctx, task_id, util::UnixSeconds(at));
  if (!claimed.ok() || !*claimed) return;  // another process runs it (or the claim failed)
  TaskCollect(ctx, *task);
}

void CollectUseCase::TaskCollect(const Ctx& ctx, const model::CollectTask& task) const {
  auto source = deps_.collect_repo->GetCollect(ctx, {.id = task.collect_id});
  if (!source.ok()) {
    log::Warn(ctx, "msg", TextAndId("采集资源点不存在: collectId:", task.collect_id));
    return;
  }
  if (source->status != constant::kStatusEnabled) {
    log::Warn(ctx, "msg",
              TextAndId("采集状态不正确,请检查状态是否为启用中 collectId:", task.collect_id));
    return;
  }
  auto kinds = collectjson::DecodeInts(source->video_resource_type);
  if (!kinds.ok() || kinds->empty()) {
    log::Warn(ctx, "msg",
              TextAndId("采集视频资源类型不正确，请检查采集配置 collectId:", task.collect_id));
    return;
  }

  model::CollectTask start;
  start.id = task.id;
  start.collect_time = util::NowUnix();
  start.status = constant::kStatusCollecting;
  start.harvest_holder = holds_->Holder();
  start.harvest_lease_until = HoldUntil();
  // Held before the write, so the hold is renewed from the moment it is stored.
  const std::shared_ptr<void> hold = holds_->HoldTask(task.id);
  if (auto err = deps_.collect_repo->UpdateCollectTask(ctx, start)) {
    log::Warn(ctx, "err", err);
    return;
  }
  TaskBackToEnabled back(*deps_.collect_repo, ctx, task.id);

  SeedUrl url = SeedUrl::Make(source->collect_addr, kSeedCollectingPath, *kinds, source->seed_key);
  if (const auto begin = ScopeBegin(task.collect_scope, std::chrono::system_clock::now())) {
    url.AddRaw("film_update_time_begin", std::to_string(*begin));
  }
  url.AddRaw("order", "update_time").AddRaw("sort", "desc");
  log::Info(ctx, "msg", "request url:" + url.Logged());

  const std::shared_ptr<HarvestMeter> meter = deps_.harvester->Meter(task.collect_id);
  const std::vector<SeedSiteFilm> films = deps_.harvester->GatherFilmPages(ctx, url, meter.get());

  auto coins = collectjson::DecodeInts(task.price);
  log::Info(ctx, "msg", "本次采集总共有" + std::to_string(films.size()) + "条数据");

  HarvestCmd cmd;
  cmd.collect_id = task.collect_id;
  cmd.distribute_type = task.content_distribute;
  cmd.collect_scope = task.collect_scope;
  cmd.price_set = task.price_set;
  if (coins.ok()) cmd.coin_set = std::move(*coins);
  deps_.harvester->HandingVideo(ctx, films, *source, cmd, meter.get());
}

}  // namespace lr::biz
