// The collection service's task routes, each passed unchanged to its use-case operation.
#include "internal/service/collect_service.h"

namespace lr::service {

Result<collect_api::ResponseNull> CollectSrvService::AddCollectTask(
    const Ctx& ctx, const collect_api::AddCollectTaskReq& req) const {
  return use_case_->AddCollectTask(ctx, req);
}

Result<collect_api::ResponseNull> CollectSrvService::UpdateCollectTask(
    const Ctx& ctx, const collect_api::UpdateCollectTaskReq& req) const {
  return use_case_->UpdateCollectTask(ctx, req);
}

Result<collect_api::GetCollectTaskResp> CollectSrvService::GetCollectTask(
    const Ctx& ctx, const collect_api::GetCollectTaskReq& req) const {
  return use_case_->GetCollectTask(ctx, req);
}

Result<collect_api::TaskListRes> CollectSrvService::ListCollectTask(
    const Ctx& ctx, const collect_api::TaskListReq& req) const {
  return use_case_->GetListTask(ctx, req);
}

Result<collect_api::ResponseNull> CollectSrvService::UpdateCollectTaskStatus(
    const Ctx& ctx, const collect_api::RequestUpdateStatus& req) const {
  return use_case_->UpdateCollectTaskStatus(ctx, req);
}

Result<collect_api::ResponseNull> CollectSrvService::BatchUpdateCollectTaskStatus(
    const Ctx& ctx, const collect_api::RequestBatchUpdateStatus& req) const {
  return use_case_->BatchUpdateCollectTaskStatus(ctx, req);
}

Result<collect_api::ResponseNull> CollectSrvService::DeleteCollectTask(
    const Ctx& ctx, const collect_api::DeleteReq& req) const {
  return use_case_->DeleteCollectTask(ctx, req);
}

Result<collect_api::ResponseNull> CollectSrvService::BatchDeleteCollectTask(
    const Ctx& ctx, const collect_api::BatchDeleteReq& req) const {
  return use_case_->BatchDeleteCollectTask(ctx, req);
}

Result<collect_api::ResponseNull> CollectSrvService::StopCollectTask(
    const Ctx& ctx, const collect_api::StopCollectTaskReq& req) const {
  return use_case_->SotpCollectTask(ctx, req);
}

}  // namespace lr::service
