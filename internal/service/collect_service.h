// The collection service: each route's request is mapped to its operation of the collection use
// case, whose answer is mapped back to the reply; failures come back unchanged.
#pragma once

#include <memory>

#include "common/base/continuation.h"
#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/collect_usecase.h"
#include "lumenreel/v1/collect/collect.pb.h"

namespace lr::service {

namespace collect_api = ::api::duvevi_vovi::v1::collect;

// Its methods are const and keep no state between calls. The bodies are split over several source
// files along the sections below, and RegisterRoutes binds each route method, so a new one needs a
// line there as well. Results are returned directly, except by CollectProgress, which answers
// through its continuation.
class CollectSrvService final {
 public:
  // The pointer must not be null: the route methods call through it without checking.
  explicit CollectSrvService(std::shared_ptr<const biz::CollectUseCase> use_case);

  // ---- sources ----
  Result<collect_api::ResponseNull> AddCollect(const Ctx& ctx,
                                               const collect_api::AddCollectReq& req) const;
  // Sends the same set of fields as an add, including the whole binding list, plus the id from the
  // request.
  Result<collect_api::ResponseNull> UpdateCollect(const Ctx& ctx,
                                                  const collect_api::UpdateCollectReq& req) const;
  Result<collect_api::GetCollectInfoRes> CollectInfo(
      const Ctx& ctx, const collect_api::GetCollectInfoReq& req) const;
  // Rows come from the same mapping as CollectInfo's reply, so each carries its bindings and video
  // resource types too.
  Result<collect_api::GetCollectListRes> CollectList(
      const Ctx& ctx, const collect_api::GetCollectListReq& req) const;
  // The status is handed on as sent; its range is not checked at this layer.
  Result<collect_api::ResponseNull> UpdateCollectStatus(
      const Ctx& ctx, const collect_api::RequestUpdateStatus& req) const;
  // One status applies to the whole id list.
  Result<collect_api::ResponseNull> BatchUpdateCollectStatus(
      const Ctx& ctx, const collect_api::RequestBatchUpdateStatus& req) const;
  Result<collect_api::ResponseNull> DeleteCollect(const Ctx& ctx,
                                                  const collect_api::DeleteReq& req) const;
  // An empty id list is not rejected here; it reaches the use case as an empty vector.
  Result<collect_api::ResponseNull> BatchDeleteCollect(
      const Ctx& ctx, const collect_api::BatchDeleteReq& req) const;
  Result<collect_api::ResponseNull> AdjustOrderCollect(
      const Ctx& ctx, const collect_api::AdjustOrderReq& req) const;
  Result<collect_api::ResponseNull> StopCollect(const Ctx& ctx,
                                                const collect_api::StopCollectReq& req) const;

  // ---- harvest runs and their films ----
  Result<collect_api::ListCollectLogRes> ListCollectLog(
      const Ctx& ctx, const collect_api::ListCollectLogReq& req) const;
  // Lists the films of the run named by log_id, narrowed by the request's other filters; whether a
  // film is bound is worked out here from its two site category ids.
  Result<collect_api::ListCollectDetailRes> ListCollectLogDetail(
      const Ctx& ctx, const collect_api::ListCollectDetailReq& req) const;

  // ---- seed-site browsing and harvests ----
  // (collect_harvest_service.cpp)
  Result<collect_api::SeedCategoryRes> GetSourceCategory(
      const Ctx& ctx, const collect_api::SeedCategoryReq& req) const;
  // Replies with a two-level tree, each category holding its sub-categories.
  Result<collect_api::GetSeedCategoryRes> GetSeedCategory(
      const Ctx& ctx, const collect_api::GetSeedCategoryReq& req) const;
  // Each film also tells whether its category is bound and whether it is collected, both as the
  // use case reports them.
  Result<collect_api::SeedSourceListRes> GetSeedSourceList(
      const Ctx& ctx, const collect_api::SeedSourceListReq& req) const;
  // Takes the same message as CollectBySeedSourceId and builds the same command from it; the two
  // differ only in the use case operation they start.
  Result<collect_api::ResponseNull> CollectConfirm(const Ctx& ctx,
                                                   const collect_api::CollectConfirmReq& req) const;
  Result<collect_api::ResponseNull> CollectBySeedSourceId(
      const Ctx& ctx, const collect_api::CollectConfirmReq& req) const;
  // Answers later, once the shared cache has (see CollectUseCase).
  void CollectProgress(const Ctx& ctx, const collect_api::CollectProgressReq& req,
                       Then<collect_api::CollectProgressRes> done) const;

  // ---- scheduled tasks (collect_task_service.cpp) ----
  Result<collect_api::ResponseNull> AddCollectTask(const Ctx& ctx,
                                                   const collect_api::AddCollectTaskReq& req) const;
  Result<collect_api::ResponseNull> UpdateCollectTask(
      const Ctx& ctx, const collect_api::UpdateCollectTaskReq& req) const;
  Result<collect_api::GetCollectTaskResp> GetCollectTask(
      const Ctx& ctx, const collect_api::GetCollectTaskReq& req) const;
  Result<collect_api::TaskListRes> ListCollectTask(const Ctx& ctx,
                                                   const collect_api::TaskListReq& req) const;
  // Shares its request message with UpdateCollectStatus, so nothing in the message says whether
  // the id is a source's or a task's; the route alone decides.
  Result<collect_api::ResponseNull> UpdateCollectTaskStatus(
      const Ctx& ctx, const collect_api::RequestUpdateStatus& req) const;
  Result<collect_api::ResponseNull> BatchUpdateCollectTaskStatus(
      const Ctx& ctx, const collect_api::RequestBatchUpdateStatus& req) const;
  // The delete messages are likewise shared with the source routes, so binding the wrong method
  // would still compile.
  Result<collect_api::ResponseNull> DeleteCollectTask(const Ctx& ctx,
                                                      const collect_api::DeleteReq& req) const;
  Result<collect_api::ResponseNull> BatchDeleteCollectTask(
      const Ctx& ctx, const collect_api::BatchDeleteReq& req) const;
  Result<collect_api::ResponseNull> StopCollectTask(
      const Ctx& ctx, const collect_api::StopCollectTaskReq& req) const;

 private:
  // Shared, so the use case outlives the service's calls, and const on both levels: the pointer
  // cannot be reseated, and only const operations of the use case can be called through it.
  const std::shared_ptr<const biz::CollectUseCase> use_case_;
};

}  // namespace lr::service
