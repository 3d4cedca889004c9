// The collection tasks: add, edit, delete, switch, read, list and stop. Each edit of a task's
// schedule goes to the task scheduler; what the scheduler meets is only logged.
#include <string>
#include <utility>

#include "common/log/log.h"
#include "internal/biz/collect_usecase.h"
#include "internal/biz/cron_task.h"
#include "internal/util/collectjson/collect_lists.h"
#include "internal/util/id/id10.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

// The id in decimal inside the message's one "%d".
std::string FormatId(std::string_view format, int64_t id) {
  // Only the first "%d" is replaced: "id:%d" with 42 becomes "id:42". A text without one comes
  // back unchanged, so callers may pass plain messages too.
  std::string out(format);
  const size_t at = out.find("%d");
  if (at != std::string::npos) out.replace(at, 2, std::to_string(id));
  return out;
}

// Splits what is known from what is told: the repository's own error goes to the log, and the
// caller gets only the general database error.
Error DbFailure(const Ctx& ctx, const Error& err) {
  log::Warn(ctx, "err", err);
  return xerror::DbOperationErr.Error();
}

// The row of an add or edit: the command's fields and the source's copied name and types.
model::CollectTask TaskRow(const SaveCollectTaskCmd& cmd, const model::Collect& source) {
  // id stays at its default here. The caller sets it before writing: a fresh one for an add, the
  // command's for an edit.
  model::CollectTask row;
  row.name = cmd.task_name;
  row.collect_id = cmd.collect_id;
  row.collect_name = source.name;
  row.resource_type = source.resource_type;
  row.content_type = source.content_type;
  row.collect_scope = cmd.collect_scope;
  row.task_rule = cmd.task_rule;
  row.task_date = cmd.collect_date;
  // Times and coins are lists in the command but single encoded texts in the row; TaskView decodes
  // them again.
  row.task_time = collectjson::EncodeTexts(cmd.task_time);
  row.content_distribute = cmd.content_distribute;
  row.price_set = cmd.price_set;
  row.price = collectjson::EncodeInts(cmd.coin_set);
  row.status = cmd.status;
  row.order = cmd.order;
  return row;
}

CollectTaskView TaskView(model::CollectTask&& row) {
  CollectTaskView view;
  // What does not decode shows as no times or coins.
  if (auto times = collectjson::DecodeTexts(row.task_time); times.ok()) {
    view.times = std::move(*times);
  }
  if (auto coins = collectjson::DecodeInts(row.price); coins.ok()) view.coins = std::move(*coins);
  // The move has to come last, because the decoding above still reads row.task_time and row.price.
  view.task = std::move(row);
  return view;
}

}  // namespace

Result<model::CollectTask> CollectUseCase::ReadTask(const Ctx& ctx, int64_t id) const {
  return deps_.collect_repo->GetCollectTask(ctx, {.id = id});
}

bool CollectUseCase::TaskNameTaken(const Ctx& ctx, const std::string& name) const {
  return deps_.collect_repo->GetCollectTask(ctx, {.name = name}).ok();
}

Error CollectUseCase::AddCollectTask(const Ctx& ctx, const SaveCollectTaskCmd& cmd) const {
  // Both checks run before anything is written, so a refused add leaves no row and no schedule
  // entry.
  if (TaskNameTaken(ctx, cmd.task_name)) {
    return xerror::RequestParamErr.ErrWithMsg("采集任务名称已存在");
  }
  auto source = deps_.collect_repo->GetCollect(ctx, {.id = cmd.collect_id});
  if (!source.ok()) return xerror::RequestParamErr.ErrWithMsg("采集资源点不存在");

  model::CollectTask row = TaskRow(cmd, *source);
  // The default is written in the encoded list form, so it decodes like any stored list of times,
  // here with one item.
  if (cmd.task_time.empty()) row.task_time = R"(["00:00:00"])";
  // The id is made here rather than taken from the insert, so it is at hand for the registration
  // below.
  row.id = util::GenerateId10();
  if (auto err = deps_.collect_repo->AddCollectTask(ctx, row)) return DbFailure(ctx, err);

  // Registration reads the task back by id, so it must follow the insert. A new task that isn't
  // enabled needs no drop, having no entries yet.
  if (row.status == constant::kStatusEnabled) RegisterTaskSchedule(row.id);
  return {};
}

Error CollectUseCase::UpdateCollectTask(const Ctx& ctx, const SaveCollectTaskCmd& cmd) const {
  auto task = ReadTask(ctx, cmd.id);
  if (!task.ok()) return xerror::RequestParamErr.ErrWithMsg("采集任务不存在");
  // The name is looked up only when it changes; otherwise the lookup would find this very task and
  // refuse every edit that keeps its name.
  if (cmd.task_name != task->name && TaskNameTaken(ctx, cmd.task_name)) {
    return xerror::RequestParamErr.ErrWithMsg("采集任务名字已存在");
  }
  // The stored status decides, not the one in the command, so a running task can't be edited by
  // sending another status along.
  if (task->status == constant::kStatusCollecting) {
    return xerror::RequestParamErr.ErrWithMsg("采集中的任务，不能编辑");
  }
  auto source = deps_.collect_repo->GetCollect(ctx, {.id = cmd.collect_id});
  if (!source.ok()) return xerror::RequestParamErr.ErrWithMsg("采集资源点不存在");

  // The source's name and types are copied afresh, so an edit also picks up changes made to the
  // source since the last save.
  model::CollectTask row = TaskRow(cmd, *source);
  row.id = cmd.id;
  // The row is written before the schedule is touched. If the write fails, the entries stay as
  // they were and still match the stored task.
  if (auto err = deps_.collect_repo->UpdateCollectTask(ctx, row)) return DbFailure(ctx, err);

  if (row.status == constant::kStatusEnabled) {
    RegisterTaskSchedule(row.id);
  } else if (row.status == constant::kStatusDisabled) {
    // false marks the task as switched off rather than deleted; the two delete paths pass true.
    DropSchedule(row.id, false);
  }
  return {};
}

Error CollectUseCase::DeleteCollectTask(const Ctx& ctx, int64_t id) const {
  auto task = ReadTask(ctx, id);
  if (!task.ok()) return xerror::RequestParamErr.ErrWithMsg("删除采集任务不存在");
  if (task->status == constant::kStatusCollecting) {
    return xerror::RequestParamErr.ErrWithMsg("采集中的任务，不能删除");
  }
  if (auto err = deps_.collect_repo->DeleteCollectTask(ctx, id)) return DbFailure(ctx, err);
  // Dropped only after the delete succeeded, so a task whose delete failed keeps its entries and
  // goes on firing.
  DropSchedule(id, true);
  return {};
}

Error CollectUseCase::BatchDeleteCollectTask(const Ctx& ctx,
                                             const std::vector<int64_t>& ids) const {
  // Each id is checked and deleted before the next is looked at, with no transaction around the
  // loop. With ids 5, 6, 7 and 6 running, 5 is gone, 6 is refused and 7 is never reached.
  for (const int64_t id : ids) {
    auto task = ReadTask(ctx, id);
    if (!task.ok())
      return xerror::RequestParamErr.ErrWithMsg(FormatId("删除采集任务id:%d 不存在", id));
    if (task->status == constant::kStatusCollecting) {
      return xerror::RequestParamErr.ErrWithMsg(FormatId("采集任务id:%d正在采集中，不能删除", id));
    }
    if (auto err = deps_.collect_repo->DeleteCollectTask(ctx, id)) return DbFailure(ctx, err);
    DropSchedule(id, true);
  }
  return {};
}

// A switch registers or drops the task's entries as an edit does, so a disabled task stops
// firing and an enabled one starts.
Error CollectUseCase::SwitchTask(const Ctx& ctx, int64_t id, int32_t status,
                                 std::string_view missing, std::string_view collecting) const {
  // Both refusals come before the write. Their texts are the caller's, so the single and the batch
  // switch share this path and differ only in wording.
  auto task = ReadTask(ctx, id);
  if (!task.ok()) return xerror::RequestParamErr.ErrWithMsg(FormatId(missing, id));
  if (task->status == constant::kStatusCollecting) {
    return xerror::RequestParamErr.ErrWithMsg(FormatId(collecting, id));
  }
  // Only id and status are filled: the update writes non-zero fields, so the task's name, times
  // and date list stay as stored.
  model::CollectTask row;
  row.id = id;
  row.status = status;
  if (auto err = deps_.collect_repo->UpdateCollectTask(ctx, row)) return DbFailure(ctx, err);
  if (status == constant::kStatusEnabled) {
    RegisterTaskSchedule(id);
  } else if (status == constant::kStatusDisabled) {
    DropSchedule(id, false);
  }
  return {};
}

Error CollectUseCase::UpdateCollectTaskStatus(const Ctx& ctx, int64_t id, int32_t status) const {
  // These texts hold no "%d", so they reach the operator as written, without the id.
  return SwitchTask(ctx, id, status, "采集任务不存在", "采集中的任务，不能更改状态");
}

Error CollectUseCase::BatchUpdateCollectTaskStatus(const Ctx& ctx, const std::vector<int64_t>& ids,
                                                   int32_t status) const {
  for (const int64_t id : ids) {
    // An Error tests true when it holds a failure, so the loop goes on only after a successful
    // switch.
    if (auto err = SwitchTask(ctx, id, status, "采集任务id:%d 不存在",
                              "采集任务id:%d正在采集中，不能更改状态")) {
      return err;
    }
  }
  return {};
}

Result<CollectTaskView> CollectUseCase::GetCollectTask(const Ctx& ctx, int64_t id) const {
  auto task = ReadTask(ctx, id);
  if (!task.ok()) return xerror::ResourceNotFound.ErrWithMsg("采集任务不存在");
  return TaskView(std::move(*task));
}

Result<CollectTaskPage> CollectUseCase::GetListTask(const Ctx& ctx,
                                                    const repo::GetCollectTaskCmd& cmd) const {
  auto page = deps_.collect_repo->ListCollectTask(ctx, cmd);
  if (!page.ok()) return DbFailure(ctx, page.error());
  CollectTaskPage out;
  out.list.reserve(page->list.size());
  // Each row is moved out of the page, which is local and not read for its rows again; only its
  // total is still needed.
  for (model::CollectTask& row : page->list) out.list.push_back(TaskView(std::move(row)));
  out.total = page->total;
  return out;
}

Error CollectUseCase::SotpCollectTask(const Ctx& ctx, int64_t id) const {
  auto task = ReadTask(ctx, id);
  if (!task.ok()) {
    log::Warn(ctx, "err", task.error());
    return xerror::ResourceNotFound.Error();
  }
  // The reverse of the other checks: here the task must be collecting, and any other status is
  // refused.
  if (task->status != constant::kStatusCollecting) {
    return xerror::SystemErr.ErrWithMsg("该采集资任务不在采集中，不支持停止操作");
  }
  // A row with only id and status, as in SwitchTask, so the stop leaves the task's other fields
  // alone. The status has to be written before the registration below, which skips a task that
  // isn't enabled.
  model::CollectTask row;
  row.id = task->id;
  row.status = constant::kStatusEnabled;
  if (auto err = deps_.collect_repo->UpdateCollectTask(ctx, row)) return DbFailure(ctx, err);
  // A task left at 3 by a run that never ended has no entries here; its next time must fire.
  RegisterTaskSchedule(id);
  return {};
}

}  // namespace lr::biz
