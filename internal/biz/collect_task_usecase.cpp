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
  std::string out(format);
  const size_t at = out.find("%d");
  if (at != std::string::npos) out.replace(at, 2, std::to_string(id));
  return out;
}

Error DbFailure(const Ctx& ctx, const Error& err) {
  log::Warn(ctx, "err", err);
  return xerror::DbOperationErr.Error();
}

// The row of an add or edit: the request's fields and the source's copied name and types.
template <class Req>
model::CollectTask TaskRow(const Req& req, const model::Collect& source) {
  model::CollectTask row;
  row.name = req.task_name();
  row.collect_id = req.collect_id();
  row.collect_name = source.name;
  row.resource_type = source.resource_type;
  row.content_type = source.content_type;
  row.collect_scope = req.collect_scope();
  row.task_rule = req.task_rule();
  row.task_date = req.collect_date();
  row.task_time = collectjson::EncodeTexts({req.task_time().begin(), req.task_time().end()});
  row.content_distribute = req.content_distribute();
  row.price_set = req.price_set();
  row.price = collectjson::EncodeInts({req.coin_set().begin(), req.coin_set().end()});
  row.status = req.status();
  row.order = req.order();
  return row;
}

void FillTask(const model::CollectTask& row, collect_api::CollectTask* out) {
  out->set_id(row.id);
  out->set_task_name(row.name);
  out->set_collect_id(row.collect_id);
  out->set_collect_name(row.collect_name);
  out->set_collect_scope(row.collect_scope);
  out->set_resource_type(row.resource_type);
  out->set_task_rule(row.task_rule);
  // What does not decode shows as no times or coins.
  if (auto times = collectjson::DecodeTexts(row.task_time); times.ok()) {
    for (std::string& t : *times) out->add_task_time(std::move(t));
  }
  out->set_collect_date(row.task_date);
  out->set_content_distribute(row.content_distribute);
  out->set_price_set(row.price_set);
  if (auto coins = collectjson::DecodeInts(row.price); coins.ok()) {
    out->mutable_coin_set()->Add(coins->begin(), coins->end());
  }
  out->set_status(row.status);
  out->set_content_type(row.content_type);
  out->set_collect_time(row.collect_time);
  out->set_next_collect_time(row.next_collect_time);
  out->set_order(row.order);
}

}  // namespace

Result<model::CollectTask> CollectUseCase::ReadTask(const Ctx& ctx, int64_t id) const {
  return deps_.collect_repo->GetCollectTask(ctx, {.id = id});
}

bool CollectUseCase::TaskNameTaken(const Ctx& ctx, const std::string& name) const {
  return deps_.collect_repo->GetCollectTask(ctx, {.name = name}).ok();
}

Result<collect_api::ResponseNull> CollectUseCase::AddCollectTask(
    const Ctx& ctx, const collect_api::AddCollectTaskReq& req) const {
  if (TaskNameTaken(ctx, req.task_name())) {
    return xerror::RequestParamErr.ErrWithMsg("采集任务名称已存在");
  }
  auto source = deps_.collect_repo->GetCollect(ctx, {.id = req.collect_id()});
  if (!source.ok()) return xerror::RequestParamErr.ErrWithMsg("采集资源点不存在");

  model::CollectTask row = TaskRow(req, *source);
  if (req.task_time().empty()) row.task_time = R"(["00:00:00"])";
  row.id = util::GenerateId10();
  if (auto err = deps_.collect_repo->AddCollectTask(ctx, row)) return DbFailure(ctx, err);

  if (row.status == kCollectEnabled) CollectTaskByTaskId(row.id);
  return collect_api::ResponseNull{};
}

Result<collect_api::ResponseNull> CollectUseCase::UpdateCollectTask(
    const Ctx& ctx, const collect_api::UpdateCollectTaskReq& req) const {
  auto task = ReadTask(ctx, req.id());
  if (!task.ok()) return xerror::RequestParamErr.ErrWithMsg("采集任务不存在");
  if (req.task_name() != task->name && TaskNameTaken(ctx, req.task_name())) {
    return xerror::RequestParamErr.ErrWithMsg("采集任务名字已存在");
  }
  if (task->status == kCollecting) {
    return xerror::RequestParamErr.ErrWithMsg("采集中的任务，不能编辑");
  }
  auto source = deps_.collect_repo->GetCollect(ctx, {.id = req.collect_id()});
  if (!source.ok()) return xerror::RequestParamErr.ErrWithMsg("采集资源点不存在");

  model::CollectTask row = TaskRow(req, *source);
  row.id = req.id();
  if (auto err = deps_.collect_repo->UpdateCollectTask(ctx, row)) return DbFailure(ctx, err);

  if (row.status == kCollectEnabled) {
    CollectTaskByTaskId(row.id);
  } else if (row.status == kCollectDisabled) {
    cron_task_->DeleteCollectTask(row.id);
  }
  return collect_api::ResponseNull{};
}

Result<collect_api::ResponseNull> CollectUseCase::DeleteCollectTask(
    const Ctx& ctx, const collect_api::DeleteReq& req) const {
  auto task = ReadTask(ctx, req.id());
  if (!task.ok()) return xerror::RequestParamErr.ErrWithMsg("删除采集任务不存在");
  if (task->status == kCollecting) {
    return xerror::RequestParamErr.ErrWithMsg("采集中的任务，不能删除");
  }
  if (auto err = deps_.collect_repo->DeleteCollectTask(ctx, req.id())) return DbFailure(ctx, err);
  cron_task_->DeleteCollectTask(req.id());
  return collect_api::ResponseNull{};
}

Result<collect_api::ResponseNull> CollectUseCase::BatchDeleteCollectTask(
    const Ctx& ctx, const collect_api::BatchDeleteReq& req) const {
  for (const int64_t id : req.ids()) {
    auto task = ReadTask(ctx, id);
    if (!task.ok())
      return xerror::RequestParamErr.ErrWithMsg(FormatId("删除采集任务id:%d 不存在", id));
    if (task->status == kCollecting) {
      return xerror::RequestParamErr.ErrWithMsg(FormatId("采集任务id:%d正在采集中，不能删除", id));
    }
    if (auto err = deps_.collect_repo->DeleteCollectTask(ctx, id)) return DbFailure(ctx, err);
    cron_task_->DeleteCollectTask(id);
  }
  return collect_api::ResponseNull{};
}

// A switch registers or drops the task's entries as an edit does, so a disabled task stops
// firing and an enabled one starts.
Error CollectUseCase::SwitchTask(const Ctx& ctx, int64_t id, int32_t status,
                                 std::string_view missing, std::string_view collecting) const {
  auto task = ReadTask(ctx, id);
  if (!task.ok()) return xerror::RequestParamErr.ErrWithMsg(FormatId(missing, id));
  if (task->status == kCollecting) {
    return xerror::RequestParamErr.ErrWithMsg(FormatId(collecting, id));
  }
  model::CollectTask row;
  row.id = id;
  row.status = status;
  if (auto err = deps_.collect_repo->UpdateCollectTask(ctx, row)) return DbFailure(ctx, err);
  if (status == kCollectEnabled) {
    CollectTaskByTaskId(id);
  } else if (status == kCollectDisabled) {
    cron_task_->DeleteCollectTask(id);
  }
  return {};
}

Result<collect_api::ResponseNull> CollectUseCase::UpdateCollectTaskStatus(
    const Ctx& ctx, const collect_api::RequestUpdateStatus& req) const {
  if (auto err =
          SwitchTask(ctx, req.id(), req.status(), "采集任务不存在", "采集中的任务，不能更改状态")) {
    return err;
  }
  return collect_api::ResponseNull{};
}

Result<collect_api::ResponseNull> CollectUseCase::BatchUpdateCollectTaskStatus(
    const Ctx& ctx, const collect_api::RequestBatchUpdateStatus& req) const {
  for (const int64_t id : req.batch_id()) {
    if (auto err = SwitchTask(ctx, id, req.status(), "采集任务id:%d 不存在",
                              "采集任务id:%d正在采集中，不能更改状态")) {
      return err;
    }
  }
  return collect_api::ResponseNull{};
}

Result<collect_api::GetCollectTaskResp> CollectUseCase::GetCollectTask(
    const Ctx& ctx, const collect_api::GetCollectTaskReq& req) const {
  auto task = ReadTask(ctx, req.id());
  if (!task.ok()) return xerror::ResourceNotFound.ErrWithMsg("采集任务不存在");
  collect_api::GetCollectTaskResp res;
  FillTask(*task, res.mutable_task());
  return res;
}

Result<collect_api::TaskListRes> CollectUseCase::GetListTask(
    const Ctx& ctx, const collect_api::TaskListReq& req) const {
  repo::GetCollectTaskCmd cmd;
  cmd.name = req.task_name();
  cmd.status = req.status();
  cmd.content_type = req.content_type();
  cmd.offset = req.offset();
  cmd.limit = req.limit();
  auto page = deps_.collect_repo->ListCollectTask(ctx, cmd);
  if (!page.ok()) return DbFailure(ctx, page.error());
  collect_api::TaskListRes res;
  for (const model::CollectTask& row : page->list) FillTask(row, res.add_list());
  res.set_total(static_cast<int32_t>(page->total));
  return res;
}

Result<collect_api::ResponseNull> CollectUseCase::SotpCollectTask(
    const Ctx& ctx, const collect_api::StopCollectTaskReq& req) const {
  auto task = ReadTask(ctx, req.id());
  if (!task.ok()) {
    log::Warn(ctx, "err", task.error());
    return xerror::ResourceNotFound.Error();
  }
  if (task->status != kCollecting) {
    return xerror::SystemErr.ErrWithMsg("该采集资任务不在采集中，不支持停止操作");
  }
  model::CollectTask row;
  row.id = task->id;
  row.status = kCollectEnabled;
  if (auto err = deps_.collect_repo->UpdateCollectTask(ctx, row)) return DbFailure(ctx, err);
  return collect_api::ResponseNull{};
}

}  // namespace lr::biz
