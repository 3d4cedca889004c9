// Collection sources: add, edit, status, info, list, delete, reorder and stop.
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "common/log/log.h"
#include "internal/biz/collect_usecase.h"
#include "internal/biz/cron_task.h"
#include "internal/biz/harvest_holds.h"
#include "internal/biz/periodic.h"
#include "internal/biz/task_schedule_seen.h"
#include "internal/repo/not_found.h"
#include "internal/util/collectjson/collect_lists.h"
#include "internal/util/id/id10.h"
#include "internal/util/timeutil/date.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

// A lookup's failure other than not-found is the database's, whatever the step asked.
Error NotFoundOr(const Error& err, const xerror::XError& value, const std::string& msg) {
  if (repo::IsNotFound(err)) return value.ErrWithMsg(msg);
  return xerror::DbOperationErr.Error();
}

// The form's columns over a new or a stored row. An interface type of 0 is written too: an add
// stores the column's default for it.
void FillSource(const SaveCollectCmd& cmd, const std::string& site_name, model::Collect* row) {
  // Id, order, collect_time and the harvest hold columns are not touched here: an edited row keeps
  // its stored ones, and an add has to set id and order itself.
  row->name = cmd.name;
  row->resource_type = cmd.resource_type;
  // Kinds and bindings are kept as text, which SourceView and the harvests decode again, so
  // encoder and decoder must stay in step.
  row->video_resource_type = collectjson::EncodeInts(cmd.video_resource_type);
  row->content_type = cmd.content_type;
  row->collect_addr = cmd.collect_addr;
  row->seed_key = cmd.seed_key;
  row->other_param = cmd.other_param;
  row->data_handing = cmd.data_handing;
  row->interface_type = cmd.interface_type;
  row->site_id = cmd.site_id;
  // The name comes from the site row the caller has just looked up, not from the form.
  row->site_name = site_name;
  row->status = cmd.status;
  row->category_bind = collectjson::EncodeBinds(cmd.binds);
  row->res_description = cmd.res_description;
}

}  // namespace

// The order of the steps matters: the scheduler runs first, stale harvests are released, the tasks
// are scanned, and the periodic jobs start last because they use the state built before them. With
// one process the cut-off for stale harvests is the largest int64, above any lease end, as no
// other process can hold one. The jobs capture this, so the object must stay in place until
// StopSchedule has stopped them.
CollectUseCase::CollectUseCase(CollectUseCaseDeps deps)
    : deps_(std::move(deps)),
      seen_(std::make_unique<TaskScheduleSeen>()),
      cron_task_(NewCronTask(deps_.schedule_clock)),
      holds_(std::make_shared<HarvestHolds>()) {
  cron_task_->Run();
  // Before the scan, so that a task released here is scheduled with the others.
  ReleaseStaleHarvests(Ctx::Background(),
                       deps_.one_process ? std::numeric_limits<int64_t>::max() : util::NowUnix());
  // Also fills seen_, which SyncSchedule compares with the stored tasks; without it the first
  // resync would take each task for a new one.
  ScanAllCollectTask(Ctx::Background());
  // With a period of 0 resync_ stays null, and a task edited by another process is noticed only
  // when one of its entries fires here.
  if (deps_.schedule_resync.count() > 0) {
    resync_ = std::make_unique<Periodic>(deps_.schedule_resync,
                                         [this] { SyncSchedule(Ctx::Background()); });
  }
  // The division is on whole numbers, so a hold below 3 would give a period of 0. A hold of 30 is
  // renewed every 10, which leaves room for a missed renewal before it runs out.
  if (!deps_.one_process && deps_.harvest_hold.count() >= 3) {
    hold_keeper_ = std::make_unique<Periodic>(deps_.harvest_hold / 3, [this] {
      const Ctx ctx = Ctx::Background();
      // Renewing comes first, so that this process's own holds are extended before the release
      // looks for those that have run out.
      RenewHarvestHolds(ctx);
      ReleaseStaleHarvests(ctx, util::NowUnix());
    });
  }
}

// Destroying the unique_ptr members needs their complete types, which the includes above supply.
CollectUseCase::~CollectUseCase() = default;

CollectSourceView CollectUseCase::SourceView(const Ctx& ctx, const model::Collect& row) {
  CollectSourceView view;
  view.source = row;
  // Kinds that do not decode show as none, as the harvests read them.
  if (auto kinds = collectjson::DecodeInts(row.video_resource_type); kinds.ok()) {
    view.kinds = std::move(*kinds);
  }
  auto binds = collectjson::DecodeBinds(row.category_bind);
  // Bindings that do not decode leave view.binds empty, so one unreadable row does not fail a
  // whole CollectList page.
  if (binds.ok()) {
    view.binds = std::move(*binds);
  } else {
    lr::log::Warn(ctx, "err", binds.error());
  }
  return view;
}

Error CollectUseCase::AddCollect(const Ctx& ctx, const SaveCollectCmd& cmd) const {
  auto same = deps_.collect_repo->GetCollect(ctx, {.name = cmd.name});
  if (same.ok()) return xerror::RequestParamErr.ErrWithMsg("采集名称已存在");
  // Not-found is the only result that lets the add go on; after any other failure it is unknown
  // whether the name is free.
  if (!repo::IsNotFound(same.error())) return xerror::DbOperationErr.Error();
  auto site = deps_.site_repo->GetSite(ctx, cmd.site_id);
  if (!site.ok()) return NotFoundOr(site.error(), xerror::RequestParamErr, "绑定站点不存在");

  model::Collect row;
  row.id = util::GenerateId10();
  FillSource(cmd, site->site_name, &row);
  // Places the new source after the existing ones: with a highest order of 7 it gets 8.
  row.order = deps_.collect_repo->GetCollectMaxOrder(ctx) + 1;
  if (deps_.collect_repo->AddCollect(ctx, row)) return xerror::DbOperationErr.Error();
  return {};
}

Error CollectUseCase::UpdateCollect(const Ctx& ctx, const SaveCollectCmd& cmd) const {
  auto stored = deps_.collect_repo->GetCollect(ctx, {.id = cmd.id});
  if (!stored.ok()) return NotFoundOr(stored.error(), xerror::RequestParamErr, "修改采集不存在");
  // An unchanged name is not looked up, because the search would find this same source and report
  // it as a duplicate.
  if (cmd.name != stored->name) {
    auto same = deps_.collect_repo->GetCollect(ctx, {.name = cmd.name});
    if (same.ok()) return xerror::RequestParamErr.ErrWithMsg("采集名称已存在");
    if (!repo::IsNotFound(same.error())) return xerror::DbOperationErr.Error();
  }
  auto site = deps_.site_repo->GetSite(ctx, cmd.site_id);
  if (!site.ok()) return NotFoundOr(site.error(), xerror::RequestParamErr, "绑定站点不存在");

  // Starts from the stored row because SaveCollect is given a whole row; columns the form does not
  // carry must already hold their stored values.
  model::Collect row = std::move(*stored);
  FillSource(cmd, site->site_name, &row);
  row.updated_at = 0;  // the write stamps it
  if (deps_.collect_repo->SaveCollect(ctx, row)) return xerror::DbOperationErr.Error();
  return {};
}

Error CollectUseCase::UpdateCollectStatus(const Ctx& ctx, int64_t id, int32_t status) const {
  auto stored = deps_.collect_repo->GetCollect(ctx, {.id = id});
  if (!stored.ok()) return NotFoundOr(stored.error(), xerror::RequestParamErr, "采集资源点不存在");
  // CollectConfirm sets this status when a run starts. SotpCollect is the call that takes a source
  // out of it by hand.
  if (stored->status == constant::kStatusCollecting) {
    return xerror::RequestParamErr.ErrWithMsg("采集中的采集资源点，不能更改状态");
  }
  // Only id and status are set. The write relies on the repository leaving alone the columns whose
  // fields keep their defaults.
  model::Collect row;
  row.id = id;
  row.status = status;
  if (deps_.collect_repo->UpdateCollect(ctx, row)) return xerror::DbOperationErr.Error();
  return {};
}

Error CollectUseCase::BatchUpdateCollectStatus(const Ctx& ctx, const std::vector<int64_t>& ids,
                                               int32_t status) const {
  // Ids are checked and written one by one, and the first failure ends the loop. With ids 1, 2, 3
  // and 2 collecting, 1 is already changed and 3 is never reached; only a transaction held by ctx
  // could undo the first write.
  for (int64_t id : ids) {
    const std::string ident = std::to_string(id);
    auto stored = deps_.collect_repo->GetCollect(ctx, {.id = id});
    if (!stored.ok()) {
      return NotFoundOr(stored.error(), xerror::RequestParamErr, "采集资源点:" + ident + " 不存在");
    }
    if (stored->status == constant::kStatusCollecting) {
      return xerror::RequestParamErr.ErrWithMsg("采集资源点:" + ident + "正在采集中，不能更改状态");
    }
    model::Collect row;
    row.id = id;
    row.status = status;
    if (deps_.collect_repo->UpdateCollect(ctx, row)) return xerror::DbOperationErr.Error();
  }
  return {};
}

Result<CollectSourceView> CollectUseCase::GetCollectInfo(const Ctx& ctx, int64_t collect_id) const {
  auto stored = deps_.collect_repo->GetCollect(ctx, {.id = collect_id});
  if (!stored.ok()) return xerror::ResourceNotFound.Error();
  CollectSourceView view = SourceView(ctx, *stored);
  // A site that is gone changes nothing; a disabled one unbinds the source in the view.
  auto site = deps_.site_repo->GetSite(ctx, stored->site_id);
  // Only the returned copy is altered, never the stored row. The bindings go too, since they name
  // categories of the site that is no longer shown.
  if (site.ok() && site->status == constant::kStatusDisabled) {
    view.source.site_id = 0;
    view.source.site_name.clear();
    view.binds.clear();
  }
  return view;
}

Result<CollectSourcePage> CollectUseCase::CollectList(const Ctx& ctx,
                                                      const repo::GetCollectCmd& cmd) const {
  auto page = deps_.collect_repo->ListCollect(ctx, cmd);
  if (!page.ok()) return xerror::DbOperationErr.Error();
  CollectSourcePage out;
  out.list.reserve(page->list.size());
  for (const model::Collect& row : page->list) {
    CollectSourceView& view = out.list.emplace_back(SourceView(ctx, row));
    // In this list updated_at carries the time of the seed site's newest film, not of the row's
    // last edit. It costs one seed-site request per source, made one after another, so a long page
    // or a slow site delays the whole answer.
    view.source.updated_at = NewestFilmTime(ctx, row);
  }
  out.total = page->total;
  return out;
}

Error CollectUseCase::DeleteCollect(const Ctx& ctx, int64_t id) const {
  auto stored = deps_.collect_repo->GetCollect(ctx, {.id = id});
  if (!stored.ok()) return xerror::ResourceNotFound.Error();
  // A run started by CollectConfirm works on its own copy of the row and would go on after a
  // delete.
  if (stored->status == constant::kStatusCollecting) {
    return xerror::SystemErr.ErrWithMsg("该采集资源点正在采集中，不支持删除操作");
  }
  if (deps_.collect_repo->DeleteCollect(ctx, id)) return xerror::DbOperationErr.Error();
  return {};
}

Error CollectUseCase::BatchDeleteCollect(const Ctx& ctx, const std::vector<int64_t>& ids) const {
  // Works like the batch status change: a refusal at the third id comes after the first two have
  // been deleted.
  for (int64_t id : ids) {
    const std::string ident = std::to_string(id);
    auto stored = deps_.collect_repo->GetCollect(ctx, {.id = id});
    if (!stored.ok()) {
      return NotFoundOr(stored.error(), xerror::RequestParamErr,
                        "删除采集资源点id:" + ident + " 不存在");
    }
    if (stored->status == constant::kStatusCollecting) {
      return xerror::RequestParamErr.ErrWithMsg("删除采集资源点id:" + ident +
                                                " 正在采集中，不能删除");
    }
    if (deps_.collect_repo->DeleteCollect(ctx, id)) return xerror::DbOperationErr.Error();
  }
  return {};
}

Error CollectUseCase::AdjustCollectOrder(const Ctx& ctx, int64_t id, int32_t order) const {
  // No lookup comes first; a missing source is recognised from the error of OrderCollect itself.
  Error err = deps_.collect_repo->OrderCollect(ctx, id, order);
  if (err) return NotFoundOr(err, xerror::ResourceNotFound, "采集资源点不存在");
  return {};
}

// Stopping is a single status write, after which the status and delete calls accept the source
// again. The call neither signals the run nor waits for it.
Error CollectUseCase::SotpCollect(const Ctx& ctx, int64_t id) const {
  auto stored = deps_.collect_repo->GetCollect(ctx, {.id = id});
  if (!stored.ok()) return xerror::ResourceNotFound.Error();
  model::Collect row;
  row.id = id;
  row.status = constant::kStatusEnabled;
  if (deps_.collect_repo->UpdateCollect(ctx, row)) return xerror::DbOperationErr.Error();
  return {};
}

}  // namespace lr::biz
