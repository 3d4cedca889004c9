// The collection engine's one use case, made at start-up and held by the collection service:
// collection sources (seed sites) and the lists of their harvest runs and films, the seed-site
// browsing and harvests, and the scheduled collection tasks. Each area lives in its own source
// file; this header keeps them in separate sections.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/continuation.h"
#include "common/base/ctx.h"
#include "common/base/result.h"
#include "common/cron/clock.h"
#include "common/cron/schedule.h"
#include "internal/biz/collect_harvest.h"
#include "internal/biz/collect_types.h"
#include "internal/biz/harvest_runner.h"
#include "internal/biz/seed_site.h"
#include "internal/constant/types.h"
#include "internal/model/collect.h"
#include "internal/model/collect_task.h"
#include "internal/repo/collect_repo.h"
#include "internal/repo/extra_repo.h"
#include "internal/repo/harvest_progress_repo.h"
#include "internal/repo/person_repo.h"
#include "internal/repo/site_repo.h"
#include "internal/repo/system_config_repo.h"
#include "internal/repo/transactor.h"
#include "internal/repo/video_repo.h"

namespace lr::biz {

class CronTask;
class HarvestHolds;
class Periodic;
class TaskScheduleSeen;

// What an operator reads when a seed site cannot be reached or read.
inline constexpr const char* kSeedFailed =
    "获取种源数据失败，请检查采集地址是否正确或采集服务是否正常";

// What the use case works with, taken once at start-up (the shared instances). Each area adds
// its own members in its section.
struct CollectUseCaseDeps {
  // ---- every area ----
  std::shared_ptr<const repo::Transactor> data;
  std::shared_ptr<const repo::CollectRepo> collect_repo;
  std::shared_ptr<const repo::SiteRepo> site_repo;
  std::shared_ptr<const repo::VideoRepo> video_repo;
  std::shared_ptr<const repo::PersonRepo> person_repo;
  std::shared_ptr<const repo::ExtraRepo> extra_repo;
  std::shared_ptr<const repo::SystemConfigRepo> system_repo;

  // ---- seed sites and harvests ----
  // The harvest itself, over the same repositories (and the transactor), and the background
  // runner of operators' harvests, stopped before the data layer closes. Without a runner a
  // harvest runs on the caller's thread.
  std::shared_ptr<const Harvester> harvester;
  std::shared_ptr<HarvestRunner> harvest_runner;
  // Where the harvester's runs save how far they got (null: no progress is kept).
  std::shared_ptr<const repo::HarvestProgressRepo> progress;

  // ---- scheduled tasks ----
  std::shared_ptr<const cron::Clock> schedule_clock;  // the task scheduler's; null: the wall clock
  // How often the schedule is brought in line with the task table, which other processes may
  // change; zero: never (one process alone).
  std::chrono::milliseconds schedule_resync{std::chrono::seconds(30)};

  // ---- harvest holds ----
  // One process alone on its database (SQLite): whatever is left at 3 when it starts belongs to
  // no live run. Otherwise a run left at 3 is released once its hold has lapsed: a running
  // harvest renews its hold every third of this, and every process sweeps as often.
  bool one_process = false;
  std::chrono::seconds harvest_hold{60};
};

class CollectUseCase final {
 public:
  // Starts the task scheduler and registers every enabled task before it returns.
  explicit CollectUseCase(CollectUseCaseDeps deps);
  ~CollectUseCase();

  // ---- sources (collect_source_usecase.cpp) ----
  // Failures are error values with the operator's texts, repository failures having been logged
  // by the repository.

  // The name must be free among live sources and the site must exist; the source goes after the
  // highest position.
  Error AddCollect(const Ctx& ctx, const SaveCollectCmd& cmd) const;
  // Writes every field but position, harvest time and creation time; the status as asked even
  // while the source harvests.
  Error UpdateCollect(const Ctx& ctx, const SaveCollectCmd& cmd) const;
  // Refused for a source that is harvesting.
  Error UpdateCollectStatus(const Ctx& ctx, int64_t id, int32_t status) const;
  // Item by item; the first refusal ends it and the items before it keep their new status.
  Error BatchUpdateCollectStatus(const Ctx& ctx, const std::vector<int64_t>& ids,
                                 int32_t status) const;
  // A source bound to a disabled site shows no site and no bindings.
  Result<CollectSourceView> GetCollectInfo(const Ctx& ctx, int64_t collect_id) const;
  // One page, highest position first; each source's update time is its seed site's newest film.
  Result<CollectSourcePage> CollectList(const Ctx& ctx, const repo::GetCollectCmd& cmd) const;
  // Soft delete, refused while the source harvests; its tasks, runs and films stay.
  Error DeleteCollect(const Ctx& ctx, int64_t id) const;
  // Item by item, as the batch status.
  Error BatchDeleteCollect(const Ctx& ctx, const std::vector<int64_t>& ids) const;
  // The position is stored as asked; the sources in between shift by one.
  Error AdjustCollectOrder(const Ctx& ctx, int64_t id, int32_t order) const;
  // Sets the source enabled whatever its status; a running harvest goes on to its end.
  Error SotpCollect(const Ctx& ctx, int64_t id) const;

  // ---- harvest runs and their films (collect_history_usecase.cpp) ----

  // Newest first, of every source (deleted ones too).
  Result<repo::CollectLogList> ListCollectLog(const Ctx& ctx,
                                              const repo::GetCollectLogCmd& cmd) const;
  // Newest first; an end equal to the start means that whole day.
  Result<repo::CollectDetailList> ListLogDetails(const Ctx& ctx,
                                                 repo::GetCollectDetailCmd cmd) const;

  // ---- seed-site browsing (collect_seed_usecase.cpp) ----

  // The seed site's categories with the source's bindings filled in; collect_id 0 asks the
  // query's address, key and kinds (a source not saved yet) with no bindings.
  Result<SeedCategoryBinds> GetSourceCategory(const Ctx& ctx,
                                              const SourceCategoryQuery& query) const;
  // The seed site's categories, each with its sub-categories in reply order.
  Result<std::vector<SeedCategoryGroup>> GetSeedCategory(const Ctx& ctx, int64_t collect_id) const;
  // One page of the seed site's films, each with whether it is bound and already a video.
  Result<SeedFilmPage> GetSeedFilmSource(const Ctx& ctx, const SeedFilmQuery& query) const;

  // ---- harvests (collect_harvest_usecase.cpp) ----

  // Checks the source, probes its seed site once, marks the source collecting (3) and replies;
  // a background run then harvests every film listed (since today or this week by time_type).
  Error CollectConfirm(const Ctx& ctx, const HarvestCmd& cmd) const;
  // Checks the source, fetches the films picked by film_id and replies; a background run
  // harvests them. The source's status is left alone until the run ends.
  Error CollectFilmBySeedIds(const Ctx& ctx, const HarvestCmd& cmd) const;
  // How far the source's running harvest has got, whichever process runs it; absent when none
  // runs. A cache failure is a system error. Answered to done where the request goes on, the
  // cache read done where it holds up no serving thread.
  void CollectProgress(const Ctx& ctx, int64_t collect_id,
                       Then<std::optional<repo::HarvestProgress>> done) const;

  // ---- scheduled tasks (collect_task_usecase.cpp, collect_task_run.cpp) ----
  // A task is read by its id only; a failed read is a missing task, and id 0 reads the live task
  // with the lowest id. Schedule problems never fail a request: they are logged.

  // The name must be free among live tasks and the source must exist; no times give 00:00:00.
  // Registered when enabled.
  Error AddCollectTask(const Ctx& ctx, const SaveCollectTaskCmd& cmd) const;
  // Refused while the task runs. Writes the non-zero fields (no times or coins are stored as
  // null); enabled: registered again, disabled: its entries dropped.
  Error UpdateCollectTask(const Ctx& ctx, const SaveCollectTaskCmd& cmd) const;
  // Soft delete, refused while the task runs; its entries are dropped.
  Error DeleteCollectTask(const Ctx& ctx, int64_t id) const;
  // Item by item; the first refusal ends it and the tasks before it stay deleted.
  Error BatchDeleteCollectTask(const Ctx& ctx, const std::vector<int64_t>& ids) const;
  // Refused while the task runs. Writes only the status, and registers (1) or drops (2) the
  // task's entries as an edit does.
  Error UpdateCollectTaskStatus(const Ctx& ctx, int64_t id, int32_t status) const;
  // Item by item, as the single switch; the tasks before a refusal keep their new status.
  Error BatchUpdateCollectTaskStatus(const Ctx& ctx, const std::vector<int64_t>& ids,
                                     int32_t status) const;
  Result<CollectTaskView> GetCollectTask(const Ctx& ctx, int64_t id) const;
  // Lowest position first, the most recently updated first among equals.
  Result<CollectTaskPage> GetListTask(const Ctx& ctx, const repo::GetCollectTaskCmd& cmd) const;
  // Only a running task; sets it enabled, the run goes on to its end.
  Error SotpCollectTask(const Ctx& ctx, int64_t id) const;

  // Reads the task and, when it is enabled, registers its entries again, one per readable time
  // of day, replacing those it had. Everything it meets is logged, nothing returned.
  void RegisterTaskSchedule(int64_t task_id) const;
  // Registers every enabled task; start-up calls it.
  void ScanAllCollectTask(const Ctx& ctx) const;
  // Brings the entries in line with the task table as other processes left it: tasks enabled,
  // edited or added elsewhere are registered, tasks disabled or deleted lose their entries. What
  // this process itself last registered or dropped is not done again.
  void SyncSchedule(const Ctx& ctx) const;
  // One firing of the entry expr of the task, scheduled for at. The task is read again: a task
  // deleted, disabled or edited elsewhere since its registration does not run in its old form.
  // Of the processes sharing the database only the one that claims the firing runs it.
  void FireTask(int64_t task_id, const std::string& expr, cron::TimePoint at) const;
  // One scheduled run over the task row: the task is at 3 while the run pages through the
  // source's seed site and harvests, and at 1 however the run ends.
  void TaskCollect(const Ctx& ctx, const model::CollectTask& task) const;

  // ---- harvest holds (collect_harvest_hold.cpp) ----
  // Sets every live source and task at 3 whose hold lapsed before `before` (Unix seconds) back
  // to 1, each with a run log row telling of the interrupted run, and schedules the tasks again.
  // Of several processes sweeping at once, one releases each row.
  void ReleaseStaleHarvests(const Ctx& ctx, int64_t before) const;
  // Moves the holds of the runs this process has under way on.
  void RenewHarvestHolds(const Ctx& ctx) const;

  // No firing starts after this and the runs under way have ended: for the process's stop,
  // before the data layer closes.
  void StopSchedule() const;
  const CronTask& cron_task() const { return *cron_task_; }

 private:
  // ---- sources ----
  // The source with its kinds and bindings read (the update time is the row's).
  static CollectSourceView SourceView(const Ctx& ctx, const model::Collect& row);

  // ---- seed-site browsing ----
  // The update time (Unix seconds) of the newest film the source's seed site lists; 0 when the
  // request fails (logged), no film comes back or the time is not a number.
  int64_t NewestFilmTime(const Ctx& ctx, const model::Collect& row) const;
  const SeedSiteLimits& SeedLimits() const;

  // ---- harvests ----
  // Runs job in the background (on the caller's thread without a runner); false when the
  // process is stopping and the job was not run.
  bool StartHarvest(std::function<void()> job) const;

  // ---- scheduled tasks ----
  Result<model::CollectTask> ReadTask(const Ctx& ctx, int64_t id) const;
  bool TaskNameTaken(const Ctx& ctx, const std::string& name) const;
  // The status routes' one item: the refusals carry the id where the texts have "%d".
  Error SwitchTask(const Ctx& ctx, int64_t id, int32_t status, std::string_view missing,
                   std::string_view collecting) const;

  // Drops the task's entries and notes it as seen switched off (or gone).
  void DropSchedule(int64_t task_id, bool deleted) const;

  // ---- harvest holds ----
  // When a hold taken or renewed now lapses.
  int64_t HoldUntil() const;
  void RecordInterruptedRun(const Ctx& ctx, const model::Collect& source) const;

  const CollectUseCaseDeps deps_;
  const std::unique_ptr<TaskScheduleSeen> seen_;
  // It stops, and its runs end, before the repositories go.
  const std::unique_ptr<CronTask> cron_task_;
  std::unique_ptr<Periodic> resync_;  // null without resync
  const std::shared_ptr<HarvestHolds> holds_;
  std::unique_ptr<Periodic> hold_keeper_;  // renews and sweeps; null for one process
};

}  // namespace lr::biz
