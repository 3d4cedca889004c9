// Operators' harvests: the checks and the one seed-site request made while the operator waits,
// then the background run that gathers the films and hands them to the harvest.
#include <time.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "common/log/log.h"
#include "internal/biz/collect_usecase.h"
#include "internal/biz/harvest_holds.h"
#include "internal/repo/not_found.h"
#include "internal/util/collectjson/collect_lists.h"
#include "internal/util/timeutil/date.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

constexpr const char* kNoKinds = "采集视频资源类型不正确，请检查采集配置";

// 00:00:00 host local time of today, in Unix seconds.
int64_t TodayStart() {
  const time_t now = ::time(nullptr);
  struct tm local {};
  ::localtime_r(&now, &local);
  local.tm_hour = 0;
  local.tm_min = 0;
  local.tm_sec = 0;
  local.tm_isdst = -1;
  return static_cast<int64_t>(::mktime(&local));
}

int64_t WeekStart() {
  return util::UnixSeconds(util::GetFirstDateOfWeek(std::chrono::system_clock::now()));
}

// A source's accepted kinds; text that does not decode is none.
std::vector<int32_t> Kinds(const model::Collect& row) {
  auto kinds = collectjson::DecodeInts(row.video_resource_type);
  return kinds.ok() ? std::move(*kinds) : std::vector<int32_t>{};
}

// The run's own context: only the request's log tags, never its deadline or transaction.
Ctx RunContext(const Ctx& ctx) {
  return Ctx().WithTrace(ctx.trace_id(), ctx.span_id());
}

}  // namespace

bool CollectUseCase::StartHarvest(std::function<void()> job) const {
  if (deps_.harvest_runner == nullptr) {
    job();
    return true;
  }
  return deps_.harvest_runner->Start(std::move(job));
}

Error CollectUseCase::CollectConfirm(const Ctx& ctx, const HarvestCmd& cmd) const {
  auto row = deps_.collect_repo->GetCollect(ctx, {.id = cmd.collect_id});
  if (!row.ok()) {
    if (repo::IsNotFound(row.error())) return xerror::ResourceNotFound.ErrWithMsg("采集不存在");
    return xerror::DbOperationErr.Error();
  }
  if (row->status != constant::kStatusEnabled) {
    return xerror::RequestParamErr.ErrWithMsg("采集状态不正确,请检查状态是否为启用中");
  }
  if (row->site_id == 0) return xerror::RequestParamErr.ErrWithMsg("采集未绑定站点");
  const std::vector<int32_t> kinds = Kinds(*row);
  if (kinds.empty()) return xerror::RequestParamErr.ErrWithMsg(kNoKinds);

  // One address, key text included, for every request of the run.
  SeedUrl url = SeedUrl::Make(row->collect_addr, kSeedCollectingPath, kinds, row->seed_key);
  if (cmd.time_type == 1) url.AddRaw("film_update_time_begin", std::to_string(TodayStart()));
  if (cmd.time_type == 2) url.AddRaw("film_update_time_begin", std::to_string(WeekStart()));
  url.AddRaw("order", "update_time").AddRaw("sort", "desc");
  log::Info(ctx, "msg", "request url:" + url.Logged());

  auto probe = CollectFilmList(ctx, url, 0, 1, SeedLimits());
  if (!probe.ok()) {
    log::Warn(ctx, "err", probe.error());
    if (IsRefusedSeedAddress(probe.error())) return probe.TakeError();
    return xerror::SystemErr.ErrWithMsg(kSeedFailed);
  }
  log::Info(ctx, "msg", "本次采集总共有" + std::to_string(probe->total) + "条数据");

  model::Collect mark;
  mark.id = row->id;
  mark.collect_time = util::NowUnix();
  mark.status = constant::kStatusCollecting;
  mark.harvest_holder = holds_->Holder();
  mark.harvest_lease_until = HoldUntil();
  std::shared_ptr<void> hold = holds_->HoldSource(row->id);
  IgnoreError(deps_.collect_repo->UpdateCollect(Ctx(), mark), "logged; the run goes on");

  auto harvester = deps_.harvester;
  // Saved before the reply, so the console's first poll already finds the run.
  auto meter = harvester->Meter(row->id, probe->total);
  const bool started =
      StartHarvest([harvester, meter, hold, url, source = *row, cmd, run_ctx = RunContext(ctx)] {
        const std::vector<SeedSiteFilm> films =
            harvester->GatherFilmPages(run_ctx, url, meter.get());
        log::Info(run_ctx, "msg", "本次采集总共有" + std::to_string(films.size()) + "条数据");
        harvester->HandingVideo(run_ctx, films, source, cmd, meter.get());
      });
  if (!started) {
    meter->Finish();
    // The process is stopping: the source is released at once.
    mark.status = constant::kStatusEnabled;
    IgnoreError(deps_.collect_repo->UpdateCollect(Ctx(), mark), "logged");
    return xerror::SystemErr.Error();
  }
  return {};
}

Error CollectUseCase::CollectFilmBySeedIds(const Ctx& ctx, const HarvestCmd& cmd) const {
  auto row = deps_.collect_repo->GetCollect(ctx, {.id = cmd.collect_id});
  if (!row.ok()) {
    if (repo::IsNotFound(row.error())) {
      return xerror::ResourceNotFound.ErrWithMsg("采集资源点不存在");
    }
    return xerror::DbOperationErr.Error();
  }
  if (row->status != constant::kStatusEnabled) {
    return xerror::RequestParamErr.ErrWithMsg("采集资源点状态不正确,请检查状态是否为启用中");
  }
  const std::vector<int32_t> kinds = Kinds(*row);
  if (kinds.empty()) return xerror::RequestParamErr.ErrWithMsg(kNoKinds);

  SeedUrl url = SeedUrl::Make(row->collect_addr, kSeedCollectingPath, kinds, row->seed_key);
  for (const auto& id : cmd.film_id) url.Add("file_id_list", id);
  auto page = CollectFilmList(ctx, url, 0, static_cast<int64_t>(cmd.film_id.size()), SeedLimits());
  if (!page.ok()) {
    log::Warn(ctx, "err", page.error());
    if (IsRefusedSeedAddress(page.error())) return page.TakeError();
    return xerror::SystemErr.ErrWithMsg(kSeedFailed);
  }
  std::vector<SeedSiteFilm> films = std::move(page->file_list);
  auto harvester = deps_.harvester;
  // The one page is all the run asks for.
  auto meter = harvester->Meter(row->id);
  meter->PageDone(page->total);
  meter->PagesEnded(static_cast<int64_t>(films.size()));
  const bool started = StartHarvest(
      [harvester, meter, films = std::move(films), source = *row, cmd, run_ctx = RunContext(ctx)] {
        harvester->HandingVideo(run_ctx, films, source, cmd, meter.get());
      });
  if (!started) {
    meter->Finish();
    return xerror::SystemErr.Error();
  }
  return {};
}

void CollectUseCase::CollectProgress(const Ctx& ctx, int64_t collect_id,
                                     Then<std::optional<repo::HarvestProgress>> done) const {
  if (deps_.progress == nullptr) return done(std::optional<repo::HarvestProgress>());
  // The read may end on the cache's thread; the answer goes on where the request does.
  deps_.progress->ReadHarvestProgress(
      ctx, collect_id,
      Then<std::optional<repo::HarvestProgress>>(
          ctx, [done = std::move(done)](Result<std::optional<repo::HarvestProgress>> progress) {
            if (!progress.ok()) return done(xerror::SystemErr.Error());
            done(std::move(*progress));
          }));
}

}  // namespace lr::biz
