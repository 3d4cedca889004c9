// The collection repository: sources (seed sites), their scheduled tasks, one log row per
// harvest run and one detail row per harvested film. Every operation works on the transaction
// the context carries, else on the main handle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/model/collect.h"
#include "internal/model/collect_detail.h"
#include "internal/model/collect_log.h"
#include "internal/model/collect_task.h"
#include "internal/repo/content_counters.h"

namespace lr::repo {

// In every query record a field that is 0 or empty adds no condition; offset and limit (0: every
// row from the offset on) are read by the list operations only.

// Sources. GetCollect reads id and name (exact); ListCollect reads every field, name as a
// substring.
struct GetCollectCmd {
  int64_t id = 0;
  int64_t offset = 0;
  int64_t limit = 0;
  std::string name{};
  int32_t resource_type = 0;
  int32_t content_type = 0;
  int32_t interface_type = 0;
  int32_t status = 0;
  int64_t site_id = 0;
};

// Tasks. GetCollectTask reads id and name (exact); ListCollectTask reads every field, name as a
// substring.
struct GetCollectTaskCmd {
  int64_t id = 0;
  int64_t offset = 0;
  int64_t limit = 0;
  std::string name{};
  int32_t status = 0;
  int32_t content_type = 0;
};

// Harvest runs. source_name is a substring of the source name copied into the run; the times are
// Unix seconds, both bounds inclusive.
struct GetCollectLogCmd {
  int64_t collect_id = 0;
  int64_t offset = 0;
  int64_t limit = 0;
  int32_t resource_type = 0;
  int32_t content_type = 0;
  std::string source_name{};
  int64_t start_time = 0;
  int64_t end_time = 0;
};

// Films of runs. category and sub_category are exact, resource_name a substring of the film's
// name; collect_id is carried only (a detail row names no source).
struct GetCollectDetailCmd {
  int64_t log_id = 0;
  int64_t offset = 0;
  int64_t limit = 0;
  int64_t collect_id = 0;
  std::string category{};
  std::string sub_category{};
  std::string resource_name{};
  int64_t start_time = 0;
  int64_t end_time = 0;
};

struct CollectList {
  std::vector<model::Collect> list;
  int64_t total = 0;  // every matching row, not only the page
};

struct CollectTaskList {
  std::vector<model::CollectTask> list;
  int64_t total = 0;
};

struct CollectLogList {
  std::vector<model::CollectLog> list;
  int64_t total = 0;
};

struct CollectDetailList {
  std::vector<model::CollectDetail> list;
  int64_t total = 0;
};

// Sources and tasks are soft-deleted: reads, counts and updates see live rows only. Runs and
// details are never deleted. Every failure is logged ("err" and the failure) and comes back
// unchanged; the repository makes no business errors. The site list counts tasks through the
// CollectTaskCounter side of the same instance.
class CollectRepo : public CollectTaskCounter {
 public:
  ~CollectRepo() override = default;

  // ---- sources ----
  // A zero interface type is stored as 2. An id that meets a stored row's key (another process
  // drew it) is drawn again; so for every insert below.
  virtual Error AddCollect(const Ctx& ctx, const model::Collect& row) const = 0;
  // Soft-deletes the live source; no such source is no failure.
  virtual Error DeleteCollect(const Ctx& ctx, int64_t id) const = 0;
  // The first live source in identifier order matching id and name; the query layer's
  // record-not-found when none does (IsNotFound).
  virtual Result<model::Collect> GetCollect(const Ctx& ctx, const GetCollectCmd& cmd) const = 0;
  // The highest position among live sources; 0 when there is none or the read fails.
  virtual int32_t GetCollectMaxOrder(const Ctx& ctx) const = 0;
  // Highest position first.
  virtual Result<CollectList> ListCollect(const Ctx& ctx, const GetCollectCmd& cmd) const = 0;
  // Moves the live source to position order in a transaction of its own: the rows between the
  // old and the new place (of every site, deleted ones too) shift by one towards the old place;
  // order is stored as given, not clamped. The update times stay. A missing source is the
  // record-not-found failure and nothing changes.
  virtual Error OrderCollect(const Ctx& ctx, int64_t id, int32_t order) const = 0;
  // Writes the whole row under its id, zero values included, and keeps only the stored creation
  // time. Without a stored row it is an insert (a zero interface type then stores 2).
  virtual Error SaveCollect(const Ctx& ctx, const model::Collect& row) const = 0;
  // Writes the row's non-zero fields into the live source with the row's id, and the update
  // time; no such source is no failure.
  virtual Error UpdateCollect(const Ctx& ctx, const model::Collect& row) const = 0;

  // ---- tasks ----
  // A zero status is stored as 1.
  virtual Error AddCollectTask(const Ctx& ctx, const model::CollectTask& row) const = 0;
  // Soft-deletes the live task; no such task is no failure.
  virtual Error DeleteCollectTask(const Ctx& ctx, int64_t id) const = 0;
  virtual Result<model::CollectTask> GetCollectTask(const Ctx& ctx,
                                                    const GetCollectTaskCmd& cmd) const = 0;
  // The live tasks in status 1 or 3 whose live source belongs to the site.
  Result<int64_t> GetCollectTaskCount(const Ctx& ctx, int64_t site_id) const override = 0;
  // The same figure as GetCollectMaxOrder (the source table); kept for the tasks' callers.
  virtual int32_t GetCollectTaskMaxOrder(const Ctx& ctx) const = 0;
  // Lowest position first, the most recently updated first among equal positions.
  virtual Result<CollectTaskList> ListCollectTask(const Ctx& ctx,
                                                  const GetCollectTaskCmd& cmd) const = 0;
  // Writes the row's non-zero fields into the live task with the row's id, and the update time.
  // An id of 0 is refused; no such task is no failure.
  virtual Error UpdateCollectTask(const Ctx& ctx, const model::CollectTask& row) const = 0;
  // Claims the live task's firing scheduled for fire_at (Unix seconds): true for the one caller
  // that moves the task's last claimed instant up to fire_at, false for every later caller of the
  // same instant or an earlier one, and for a missing task. The update time stays.
  virtual Result<bool> ClaimTaskFiring(const Ctx& ctx, int64_t id, int64_t fire_at) const = 0;

  // ---- harvest holds ----
  // A harvest at 3 records its process (holder) and when its hold lapses (Unix seconds).
  // Moves the hold of the live sources and tasks listed that are at 3 under holder up to until.
  virtual Error RenewHarvestHolds(const Ctx& ctx, const std::string& holder,
                                  const std::vector<int64_t>& sources,
                                  const std::vector<int64_t>& tasks, int64_t until) const = 0;
  // Sets the live source (task) at 3 whose hold lapsed before `before` back to 1: true for the
  // one caller whose write did it, false when it was not so (or no longer so).
  virtual Result<bool> ReleaseCollect(const Ctx& ctx, int64_t id, int64_t before) const = 0;
  virtual Result<bool> ReleaseCollectTask(const Ctx& ctx, int64_t id, int64_t before) const = 0;

  // ---- runs and films ----
  // A ten-digit identifier for a new run that no stored run or detail holds yet: details are
  // written under it before the run's own row.
  virtual Result<int64_t> DrawCollectLogId(const Ctx& ctx) const = 0;
  // Inserts the run's row. When its id clashes with a stored run (another process drew it), a
  // new id is drawn and the details already written under the old one move with the run, in
  // one transaction.
  virtual Error AddCollectLog(const Ctx& ctx, const model::CollectLog& row) const = 0;
  // Inserts the film's row (a zero status is stored as 1); a clash of its id draws another.
  virtual Error AddCollectDetail(const Ctx& ctx, const model::CollectDetail& row) const = 0;
  // Newest first.
  virtual Result<CollectLogList> ListCollectLog(const Ctx& ctx,
                                                const GetCollectLogCmd& cmd) const = 0;
  // Newest first.
  virtual Result<CollectDetailList> ListCollectDetail(const Ctx& ctx,
                                                      const GetCollectDetailCmd& cmd) const = 0;
};

}  // namespace lr::repo
