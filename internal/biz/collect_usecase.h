// The collection engine's one use case, made at start-up and held by the collection service:
// collection sources (seed sites) and the lists of their harvest runs and films, the seed-site
// browsing and harvests, and the scheduled collection tasks. Each area lives in its own source
// file; this header keeps them in separate sections.
#pragma once

#include <cstdint>
#include <memory>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/data/gen/model/collect.h"
#include "internal/repo/collect_repo.h"
#include "internal/repo/extra_repo.h"
#include "internal/repo/person_repo.h"
#include "internal/repo/site_repo.h"
#include "internal/repo/system_config_repo.h"
#include "internal/repo/transactor.h"
#include "internal/repo/video_repo.h"
#include "lumenreel/v1/collect/collect.pb.h"

namespace lr::biz {

namespace collect_api = ::api::duvevi_vovi::v1::collect;

// Source and task statuses.
inline constexpr int32_t kCollectEnabled = 1;
inline constexpr int32_t kCollectDisabled = 2;
inline constexpr int32_t kCollecting = 3;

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

  // ---- scheduled tasks ----
};

class CollectUseCase final {
 public:
  explicit CollectUseCase(CollectUseCaseDeps deps);

  // ---- sources (collect_source_usecase.cpp) ----
  // Write operations answer the empty reply; failures are error values with the operator's
  // texts, repository failures having been logged by the repository.

  // The name must be free among live sources and the site must exist; the source goes after the
  // highest position.
  Result<collect_api::ResponseNull> AddCollect(const Ctx& ctx,
                                               const collect_api::AddCollectReq& req) const;
  // Writes every field but position, harvest time and creation time; the status as asked even
  // while the source harvests.
  Result<collect_api::ResponseNull> UpdateCollect(const Ctx& ctx,
                                                  const collect_api::UpdateCollectReq& req) const;
  // Refused for a source that is harvesting.
  Result<collect_api::ResponseNull> UpdateCollectStatus(
      const Ctx& ctx, const collect_api::RequestUpdateStatus& req) const;
  // Item by item; the first refusal ends it and the items before it keep their new status.
  Result<collect_api::ResponseNull> BatchUpdateCollectStatus(
      const Ctx& ctx, const collect_api::RequestBatchUpdateStatus& req) const;
  // A source bound to a disabled site shows no site and no bindings.
  Result<collect_api::GetCollectInfoRes> GetCollectInfo(
      const Ctx& ctx, const collect_api::GetCollectInfoReq& req) const;
  // One page, highest position first; each source's update time is its seed site's newest film.
  Result<collect_api::GetCollectListRes> CollectList(
      const Ctx& ctx, const collect_api::GetCollectListReq& req) const;
  // Soft delete, refused while the source harvests; its tasks, runs and films stay.
  Result<collect_api::ResponseNull> DeleteCollect(const Ctx& ctx,
                                                  const collect_api::DeleteReq& req) const;
  // Item by item, as the batch status.
  Result<collect_api::ResponseNull> BatchDeleteCollect(
      const Ctx& ctx, const collect_api::BatchDeleteReq& req) const;
  // The position is stored as asked; the sources in between shift by one.
  Result<collect_api::ResponseNull> AdjustCollectOrder(
      const Ctx& ctx, const collect_api::AdjustOrderReq& req) const;
  // Sets the source enabled whatever its status; a running harvest goes on to its end.
  Result<collect_api::ResponseNull> SotpCollect(const Ctx& ctx,
                                                const collect_api::StopCollectReq& req) const;

  // ---- harvest runs and their films (collect_history_usecase.cpp) ----

  // Newest first, of every source (deleted ones too).
  Result<collect_api::ListCollectLogRes> ListCollectLog(
      const Ctx& ctx, const collect_api::ListCollectLogReq& req) const;
  // Newest first; an end equal to the start means that whole day.
  Result<collect_api::ListCollectDetailRes> ListLogDetails(
      const Ctx& ctx, const collect_api::ListCollectDetailReq& req) const;

  // ---- seed-site browsing ----

  // ---- harvests ----

  // ---- scheduled tasks ----

 private:
  // ---- sources ----
  // The source with the row's other fields as the reply shows them (update_at is the row's).
  static collect_api::Collect SourceView(const Ctx& ctx, const model::Collect& row);

  // ---- seed-site browsing ----
  // The update time (Unix seconds) of the newest film the source's seed site lists; 0 when the
  // request fails (logged), no film comes back or the time is not a number.
  int64_t NewestFilmTime(const Ctx& ctx, const model::Collect& row) const;

  const CollectUseCaseDeps deps_;
};

}  // namespace lr::biz
