#include "internal/service/collect_service.h"

#include <utility>

namespace lr::service {

CollectSrvService::CollectSrvService(std::shared_ptr<const biz::CollectUseCase> use_case)
    : use_case_(std::move(use_case)) {}

// ---- sources ----

Result<collect_api::ResponseNull> CollectSrvService::AddCollect(
    const Ctx& ctx, const collect_api::AddCollectReq& req) const {
  return use_case_->AddCollect(ctx, req);
}

Result<collect_api::ResponseNull> CollectSrvService::UpdateCollect(
    const Ctx& ctx, const collect_api::UpdateCollectReq& req) const {
  return use_case_->UpdateCollect(ctx, req);
}

Result<collect_api::GetCollectInfoRes> CollectSrvService::CollectInfo(
    const Ctx& ctx, const collect_api::GetCollectInfoReq& req) const {
  return use_case_->GetCollectInfo(ctx, req);
}

Result<collect_api::GetCollectListRes> CollectSrvService::CollectList(
    const Ctx& ctx, const collect_api::GetCollectListReq& req) const {
  return use_case_->CollectList(ctx, req);
}

Result<collect_api::ResponseNull> CollectSrvService::UpdateCollectStatus(
    const Ctx& ctx, const collect_api::RequestUpdateStatus& req) const {
  return use_case_->UpdateCollectStatus(ctx, req);
}

Result<collect_api::ResponseNull> CollectSrvService::BatchUpdateCollectStatus(
    const Ctx& ctx, const collect_api::RequestBatchUpdateStatus& req) const {
  return use_case_->BatchUpdateCollectStatus(ctx, req);
}

Result<collect_api::ResponseNull> CollectSrvService::DeleteCollect(
    const Ctx& ctx, const collect_api::DeleteReq& req) const {
  return use_case_->DeleteCollect(ctx, req);
}

Result<collect_api::ResponseNull> CollectSrvService::BatchDeleteCollect(
    const Ctx& ctx, const collect_api::BatchDeleteReq& req) const {
  return use_case_->BatchDeleteCollect(ctx, req);
}

Result<collect_api::ResponseNull> CollectSrvService::AdjustOrderCollect(
    const Ctx& ctx, const collect_api::AdjustOrderReq& req) const {
  return use_case_->AdjustCollectOrder(ctx, req);
}

Result<collect_api::ResponseNull> CollectSrvService::StopCollect(
    const Ctx& ctx, const collect_api::StopCollectReq& req) const {
  return use_case_->SotpCollect(ctx, req);
}

// ---- harvest runs and their films ----

Result<collect_api::ListCollectLogRes> CollectSrvService::ListCollectLog(
    const Ctx& ctx, const collect_api::ListCollectLogReq& req) const {
  return use_case_->ListCollectLog(ctx, req);
}

Result<collect_api::ListCollectDetailRes> CollectSrvService::ListCollectLogDetail(
    const Ctx& ctx, const collect_api::ListCollectDetailReq& req) const {
  return use_case_->ListLogDetails(ctx, req);
}

}  // namespace lr::service
