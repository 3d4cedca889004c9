// The collection service's task routes.
#include <string>
#include <utility>

#include "internal/service/collect_mapping.h"
#include "internal/service/collect_service.h"

namespace lr::service {
namespace {

// With the id an update names (0 for an add).
template <class Req>
biz::SaveCollectTaskCmd SaveTaskCmd(const Req& req, int64_t id) {
  // The add and update requests are different types with the same accessors, so one template
  // serves both; a field read here must exist in both requests. Values are copied as sent, with no
  // check.
  biz::SaveCollectTaskCmd cmd;
  cmd.id = id;
  cmd.task_name = req.task_name();
  cmd.collect_id = req.collect_id();
  cmd.collect_scope = req.collect_scope();
  cmd.task_rule = req.task_rule();
  cmd.collect_date = req.collect_date();
  // Repeated fields are copied element by element, so the command holds its own lists and the
  // request stays as it was.
  cmd.task_time.assign(req.task_time().begin(), req.task_time().end());
  cmd.content_distribute = req.content_distribute();
  cmd.price_set = req.price_set();
  cmd.coin_set.assign(req.coin_set().begin(), req.coin_set().end());
  cmd.status = req.status();
  cmd.order = req.order();
  return cmd;
}

// Takes the view as an rvalue and moves its strings out, so the view is spent afterwards. The
// single read and the page listing both end here, which keeps a task's shape the same in the two
// replies.
void FillTask(biz::CollectTaskView&& view, collect_api::CollectTask* out) {
  model::CollectTask& row = view.task;
  out->set_id(row.id);
  out->set_task_name(std::move(row.name));
  out->set_collect_id(row.collect_id);
  out->set_collect_name(std::move(row.collect_name));
  out->set_collect_scope(row.collect_scope);
  out->set_resource_type(row.resource_type);
  out->set_task_rule(row.task_rule);
  for (std::string& t : view.times) out->add_task_time(std::move(t));
  out->set_collect_date(std::move(row.task_date));
  out->set_content_distribute(row.content_distribute);
  out->set_price_set(row.price_set);
  // Add appends and does not replace, as does add_task_time: a message that already holds times or
  // coins would end up with both sets, so out has to be a fresh one.
  out->mutable_coin_set()->Add(view.coins.begin(), view.coins.end());
  out->set_status(row.status);
  out->set_content_type(row.content_type);
  out->set_collect_time(row.collect_time);
  out->set_next_collect_time(row.next_collect_time);
  out->set_order(row.order);
}

}  // namespace

Result<collect_api::ResponseNull> CollectSrvService::AddCollectTask(
    const Ctx& ctx, const collect_api::AddCollectTaskReq& req) const {
  return Null(use_case_->AddCollectTask(ctx, SaveTaskCmd(req, 0)));
}

Result<collect_api::ResponseNull> CollectSrvService::UpdateCollectTask(
    const Ctx& ctx, const collect_api::UpdateCollectTaskReq& req) const {
  // An id of 0 is not singled out here: the command would look like an add's, and the use case
  // method called is what tells the two apart.
  return Null(use_case_->UpdateCollectTask(ctx, SaveTaskCmd(req, req.id())));
}

Result<collect_api::GetCollectTaskResp> CollectSrvService::GetCollectTask(
    const Ctx& ctx, const collect_api::GetCollectTaskReq& req) const {
  // FillTask writes a CollectTask while the reply wraps one, so the lambda bridges them;
  // mutable_task() creates the nested message.
  return ItemReply<collect_api::GetCollectTaskResp>(
      use_case_->GetCollectTask(ctx, req.id()),
      [](biz::CollectTaskView&& view, collect_api::GetCollectTaskResp* res) {
        FillTask(std::move(view), res->mutable_task());
      });
}

Result<collect_api::TaskListRes> CollectSrvService::ListCollectTask(
    const Ctx& ctx, const collect_api::TaskListReq& req) const {
  repo::GetCollectTaskCmd cmd;
  cmd.name = req.task_name();
  cmd.status = req.status();
  cmd.content_type = req.content_type();
  cmd.offset = req.offset();
  cmd.limit = req.limit();
  // offset and limit go on as sent, so a default or a cap has to come from below. FillTask needs
  // no lambda here because the page's items are CollectTask messages themselves.
  return PageReply<collect_api::TaskListRes>(use_case_->GetListTask(ctx, cmd), &FillTask);
}

Result<collect_api::ResponseNull> CollectSrvService::UpdateCollectTaskStatus(
    const Ctx& ctx, const collect_api::RequestUpdateStatus& req) const {
  return Null(use_case_->UpdateCollectTaskStatus(ctx, req.id(), req.status()));
}

Result<collect_api::ResponseNull> CollectSrvService::BatchUpdateCollectTaskStatus(
    const Ctx& ctx, const collect_api::RequestBatchUpdateStatus& req) const {
  return Null(use_case_->BatchUpdateCollectTaskStatus(ctx, Ids(req.batch_id()), req.status()));
}

Result<collect_api::ResponseNull> CollectSrvService::DeleteCollectTask(
    const Ctx& ctx, const collect_api::DeleteReq& req) const {
  return Null(use_case_->DeleteCollectTask(ctx, req.id()));
}

Result<collect_api::ResponseNull> CollectSrvService::BatchDeleteCollectTask(
    const Ctx& ctx, const collect_api::BatchDeleteReq& req) const {
  return Null(use_case_->BatchDeleteCollectTask(ctx, Ids(req.ids())));
}

Result<collect_api::ResponseNull> CollectSrvService::StopCollectTask(
    const Ctx& ctx, const collect_api::StopCollectTaskReq& req) const {
  // The id alone is passed: unlike in UpdateCollectTaskStatus, the caller names no status.
  return Null(use_case_->SotpCollectTask(ctx, req.id()));
}

}  // namespace lr::service
